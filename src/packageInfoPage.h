// SPDX-License-Identifier: GPL-2.0-or-later
// The program's own reading and showing of an information file: they need
// the interface texts, the UTF decoder and the debug markers, which
// bundor-repo does without.
#pragma once

#include "packageInfo.h"

/// The information file at path as the program reads it: line by line,
/// each decoded from UTF-8, with the debug markers "1" once opened and "2"
/// per line. Empty when it cannot be opened.
PackageInfo readPackageInfo(const QString& path, const QString& language);

/// The page: description, size, version, languages and the install
/// question, in that order, with the interface texts as labels.
QString packagePage(const PackageInfo& info);
