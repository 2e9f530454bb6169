// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <optional>

/// One server of the server list (server.ini): its base URL as the line
/// writes it, and the key its root must be signed by when the line names one.
struct ServerLine {
    QString url; ///< what the list shows and Bundor fetches from, with "/" appended
    QString key; ///< the ".pub" file's base64 line; empty when the line names none
};

/// The server a line of server.ini names: none for an empty line, one
/// blank, or a comment (a line starting with "#"). A line ending with blanks, "key=" and a word of
/// its own is the URL before the blanks with that word as its key (blanks after the word dropped);
/// any other line is a URL exactly as it stands.
std::optional<ServerLine> readServerLine(const QString& line);

/// The server a line typed on the phone names, read as readServerLine
/// reads server.ini's lines: none unless it is one line naming a server
/// whose URL Bundor can fetch from as it stands (ServerLayout::isPlainServerUrl:
/// http://, https:// or ftp://, a plain host, an inert path) and whose key,
/// when it names one, is base64. The URL's trailing "/"s are dropped.
std::optional<ServerLine> readTypedServerLine(const QString& line);

/// The servers of the server list at path, in its order; empty when it cannot be read.
QList<ServerLine> readServerList(const QString& path);

/// The line that names the server at url signed by key (a ".pub" base64
/// line); url alone when key is empty.
QString serverLineText(const QString& url, const QString& key);
