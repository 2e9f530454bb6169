// SPDX-License-Identifier: GPL-2.0-or-later
// SHA-256 of package files, as the "sha256" line of an information file gives it.
#pragma once

#include <QString>

/// The SHA-256 of the file at path in lowercase hex; a null string when the
/// file cannot be read.
QString fileSha256(const QString& path);

/// True when the file at path has the SHA-256 expected, written in hex of
/// either case, blanks around it allowed.
bool hashMatches(const QString& path, const QString& expected);

/// True when text is a SHA-256 as fileSha256() writes it: 64 lowercase hex digits.
bool isSha256Text(QStringView text);
