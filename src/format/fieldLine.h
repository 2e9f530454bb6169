// SPDX-License-Identifier: GPL-2.0-or-later
// Lines of tab-separated fields, as Bundor's state file and the server's
// index E2.idx hold them: any text fits in a field.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// fields joined by tabs; in each, "\" is written "\\", a tab "\t", a line
/// feed "\n" and a carriage return "\r", so no field holds a separator and
/// the line holds no line end.
QString joinFields(const QStringList& fields);

/// The fields of line as joinFields() wrote them; none when a "\" is
/// followed by anything but "\", "t", "n" or "r", or ends the line.
std::optional<QStringList> splitFields(QStringView line);

/// The fields of one line of a state file (without its line feed); none
/// when the line with its line feed takes more than maxBytes, is not
/// UTF-8, or splitFields() refuses it.
std::optional<QStringList> stateLineFields(const QByteArray& line, qsizetype maxBytes);
