// SPDX-License-Identifier: GPL-2.0-or-later
// Lines of hashes: E2.root's table (a header, then each folder's node and each
// index file's hash) and a signed page's entries (the files of a package).
#pragma once

#include "sign/publicKey.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One file a sum lists: name is relative to the sum's directory.
struct SumEntry {
    QByteArray sha256; ///< 64 lower-case hex digits
    qint64 size = 0;
    QString name;
};

/// What the root's sum says about the whole tree.
struct SumHeader {
    QString repository;
    qint64 serial = 0; ///< grows with each signing: the Unix time it was made
    QDateTime expires; ///< in UTC, to the second
    QStringList mirrors;
    /// The keys allowed to sign the next root besides the one that signed
    /// this: "key=" lines, each a ".pub" file's base64 line.
    QList<PublicKey> nextKeys = {};
    static constexpr int MaxNextKeys = 8;
};

class SumFile {
public:
    /// Bounds on a sum from outside: a listing's worth of entries with long
    /// names fits.
    static constexpr qint64 MaxBytes = 32 * 1024 * 1024;
    static constexpr qint64 MaxLine = 8192;

    /// The sum in text; invalid, with errorString() naming the line, when
    /// any line breaks the format.
    static SumFile parse(const QByteArray& text);
    /// The same for the file at path, read up to MaxBytes.
    static SumFile read(const QString& path);
    /// The file's text: the header first when there is one, then the
    /// entries sorted by name.
    QByteArray toText() const;

    bool isValid() const { return error.isNull(); }
    QString errorString() const { return error; }

    const std::optional<SumHeader>& header() const { return head; }
    void setHeader(const SumHeader& header) { head = header; }
    const QList<SumEntry>& entries() const { return list; }
    /// Adds entry, or replaces the one of the same name.
    void addEntry(const SumEntry& entry);
    /// The entry for name, none when the sum does not list it.
    std::optional<SumEntry> entry(const QString& name) const;

    /// True when name can stand in a sum: "/"-separated components, none
    /// of them empty, "." or "..", and no control characters.
    static bool isListableName(const QString& name);
    /// True when url can be a mirror (ServerLayout::isPlainServerUrl):
    /// http://, https:// or ftp://, a plain host and port, a plain path ending with "/".
    static bool isMirrorUrl(const QString& url);

private:
    bool parseHeaderLine(const QByteArray& key, const QByteArray& value);
    bool parseEntry(const QByteArray& line);

    std::optional<SumHeader> head;
    QList<SumEntry> list;
    QHash<QString, qsizetype> index;
    QString error;
};
