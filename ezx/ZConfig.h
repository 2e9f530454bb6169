// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QHash>
#include <QString>

/// A settings file: "[Group]" lines, then "key = value" lines, in UTF-8.
/// A value runs to the end of its line and keeps commas, semicolons, "=" and
/// quotes; only blanks around key and value are dropped. Lines starting with
/// "#" or ";" are comments. The file is read once, when the object is made.
class ZConfig {
public:
    /// A missing or unreadable file reads as an empty one. create is the
    /// phone's "create when missing" flag; the stand-in never writes.
    ZConfig(const QString& fileName, bool create);

    /// The value of key in group, or def when the file, group or key is missing.
    QString readEntry(const QString& group, const QString& key,
                      const QString& def = QString()) const;
    /// Nothing to write back: readers change nothing.
    bool flush() { return true; }

private:
    QHash<QString, QHash<QString, QString>> groups;
};
