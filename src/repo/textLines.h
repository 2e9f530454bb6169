// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// A text file's lines as bytes, cut where the program cuts them, so that
/// line numbers and raw bytes match the entries it sees.
class TextLines {
public:
    /// The lines of the file at path without their line ends; empty when the
    /// file cannot be read or is a symbolic link.
    static QList<QByteArray> read(const QString& path);

    static bool isUtf8(const QByteArray& line);
    static bool endsWithBlank(const QByteArray& line);
};
