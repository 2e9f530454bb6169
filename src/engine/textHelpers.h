// SPDX-License-Identifier: GPL-2.0-or-later
// Small text and path helpers: decoding bytes, taking paths apart.
#pragma once

#include <QString>

QString UTF(const char* text);
QString ANSI(const char* text);
QString KOI(const char* text);
/// The words of sizeText, in the interface's language.
struct SizeUnits {
    QString bytes = QStringLiteral("bytes");
    QString kb = QStringLiteral("Kb");
    QString mb = QStringLiteral("Mb");
};
/// bytes as a package page's size line gives it: "259 bytes" below a
/// kilobyte, "120 Kb" (rounded) below a megabyte, "2.9 Mb" (one decimal)
/// from there.
QString sizeText(qint64 bytes, const SizeUnits& units = {});

// Paths are taken as Latin-1, one character per byte, so that toLatin1()
// of a result gives back the original bytes.
QString kGetPath(const char* path);
QString kGetFile(const char* path);
QString kGetMime(const char* path);
/// The directory part of path: everything up to and including the last "/".
QString directoryPart(const QString& path);
