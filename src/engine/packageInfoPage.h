// SPDX-License-Identifier: GPL-2.0-or-later
// The program's own reading and showing of an information file: they need
// the interface texts, the UTF decoder and the debug markers, which
// bundor-repo does without.
#pragma once

#include "format/packageInfo.h"

/// An information file is read as far as a download of one may go; a line
/// longer than a page can show, line end included, is skipped whole, so that
/// no value is a cut one.
constexpr qint64 MaxInfoBytes = 1024 * 1024;
constexpr qint64 MaxInfoLine = 64 * 1024;

/// The information file at path as the program reads it: line by line,
/// each decoded from UTF-8, with the debug markers "1" once opened and "2"
/// per line; its first MaxInfoBytes, without lines longer than MaxInfoLine.
/// Empty when it cannot be opened.
PackageInfo readPackageInfo(const QString& path, const QString& language);

/// The page: description, changes, size, version, the installed version
/// (none when the package is not installed), languages, note (one line, when
/// not empty) and the install question, in that order, with the interface
/// texts as labels.
QString packagePage(const PackageInfo& info,
                    const std::optional<QString>& installedVersion = std::nullopt,
                    const QString& note = QString());
