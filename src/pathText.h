// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

class QFontMetrics;

/// text shortened to fit width pixels: "..." followed by as much of its end
/// as fits, one character less per step, never shorter than "...". A text
/// that fits stays as it is.
QString shortenPath(const QString& text, int width, const QFontMetrics& metrics);
