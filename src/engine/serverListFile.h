// SPDX-License-Identifier: GPL-2.0-or-later
// The server list edited on the phone.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// server.ini as the phone edits it: a server added at its end, or the line
/// of one (by its row in the list, as Catalog::servers() gives them)
/// replaced or deleted, every other line kept byte for byte (comments,
/// blank lines, line ends). A typed line is checked by readTypedServerLine
/// and the file written in one step (StateFile::write), so a full disk
/// keeps the file before.
class ServerListFile {
public:
    /// How an edit went.
    enum class Edit {
        Written,    ///< the file holds the edit
        NotAServer, ///< the typed line names no server Bundor can fetch from
        NoSuchRow,  ///< the list has no server at that row (the file changed)
        NotWritten, ///< the file cannot be read or written: it is as it was
    };

    /// The server list at path.
    explicit ServerListFile(const QString& path);

    /// The line of the server at row as written; empty when there is none.
    QString line(int row) const;
    /// Adds the server of the typed line at the end.
    Edit add(const QString& typed) const;
    /// Replaces the line of the server at row with the typed line.
    Edit replace(int row, const QString& typed) const;
    /// Deletes the line of the server at row.
    Edit remove(int row) const;

private:
    /// The file's lines, each with its line end; false when it cannot be read.
    bool readLines(QList<QByteArray>& lines) const;
    /// The index in lines of the server at row; -1 when none.
    static qsizetype lineOf(const QList<QByteArray>& lines, int row);
    /// The text of a line without its line end.
    static QString text(const QByteArray& line);
    /// The typed line as written: its URL without a trailing "/".
    static QByteArray typedLine(const QString& typed);
    Edit write(const QList<QByteArray>& lines) const;

    QString path;
};
