// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

class QFontMetrics;
struct IndexedPackage;

/// text shortened to fit width pixels: "..." followed by as much of its end
/// as fits, one character less per step, never shorter than "...". A text
/// that fits stays as it is.
QString shortenPath(const QString& text, int width, const QFontMetrics& metrics);

/// The row text of package in a list of results (indexedRow) cut to fit
/// width pixels: whole when it fits; else its folder cut in its middle, the
/// name and the separator whole, as long as at least the folder's ellipsis
/// fits beside them; else the name alone, itself cut at its end only when
/// it does not fit whole.
QString cutIndexedRow(const IndexedPackage& package, int width, const QFontMetrics& metrics);
