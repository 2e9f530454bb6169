// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/// Writes content to the file at path, its folders made first: true when all
/// of it was written.
bool writeFile(const QString& path, const QByteArray& content);
