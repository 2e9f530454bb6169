// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

class QPixmap;

// The one place that loads the program's pictures: file is relative to
// prog_dir. Each picture is decoded once and kept, as listings show one
// per row.
QPixmap loadPixmap(const QString& file);
