// SPDX-License-Identifier: GPL-2.0-or-later
// The program's own reading and showing of an information file: they need
// the labels, the UTF decoder and the debug markers, which bundor-repo does
// without.
#pragma once

#include "format/packageInfo.h"

/// The information file at path as the program reads it: line by line,
/// each decoded from UTF-8, with the debug markers "1" once opened and "2"
/// per line; its first MaxInfoBytes, without lines longer than MaxInfoLine.
/// Empty when it cannot be opened.
PackageInfo readPackageInfo(const QString& path, const QString& language);

/// The labels of a page, in the interface's language: handed in, since the
/// engine reads no screen text.
struct PageLabels {
    QString description;
    QString changes;
    QString size;
    QString version;
    QString installedVersion;
    QString languages;
    QString installNow; // the question that ends the page
};

/// The page: description, changes, size, version, the installed version
/// (none when the package is not installed), languages, note (one line, when
/// not empty) and the install question, in that order, with labels.
QString packagePage(const PackageInfo& info, const PageLabels& labels,
                    const std::optional<QString>& installedVersion = std::nullopt,
                    const QString& note = QString());
