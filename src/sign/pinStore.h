// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sign/publicKey.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// How a server was signed when Bundor last entered it signed: from then on
/// only these keys may sign its root, and only for this repository.
struct ServerPin {
    QString repository;
    QList<PublicKey> keys; ///< the root's signer and the keys it named for the next root
};

/// The servers entered signed and their mirrors, kept in the state file
/// ProgramLayout::pinsState (trust on first use). One line each, its fields
/// separated by single blanks: a server pinned for itself, "URL KEYS
/// REPOSITORY" (its keys' ".pub" base64 lines joined by ","; the name to the
/// line end), or a mirror pinned as one server's, "URL mirror-of SERVER". A
/// root speaks for its own server alone: its mirrors never change the
/// record of a URL pinned for itself or for another server, and only a
/// server's own record judges it. A line that breaks this is skipped and the
/// rest kept; of two lines for one URL the later holds.
class PinStore {
public:
    /// A file longer than this is cut at a line.
    static constexpr qint64 MaxBytes = 1024 * 1024;
    /// A longer line is no record Bundor wrote, and is not written.
    static constexpr qsizetype MaxLineBytes = 4096;
    /// So many records are kept at most, so the file stays under MaxBytes.
    /// None is ever dropped to make room.
    static constexpr qsizetype MaxPins = MaxBytes / MaxLineBytes;
    /// Mirrors take half the records at most: as many servers always fit.
    static constexpr qsizetype MaxMirrorPins = MaxPins / 2;
    /// A root's first so many mirror lines are taken, the rest ignored.
    static constexpr qsizetype MaxMirrors = 8;

    /// Reads the records of the file at path.
    explicit PinStore(const QString& path);

    /// The record of the server at url for itself; none when it was never
    /// entered signed.
    std::optional<ServerPin> pin(const QString& url) const;
    /// The server that url is pinned as a mirror of; empty when none.
    QString mirrorOf(const QString& url) const;
    /// Records pin for the server at url itself, and of mirrors (its root's,
    /// in their order; the first MaxMirrors, less url and repeats) pins a
    /// URL no record holds as its mirror; its mirrors the root no longer
    /// names are dropped. Writes the file anew in one step (on a failure the
    /// records hold for this run). The mirrors the server may use: those
    /// pinned as its own, or for its repository; one pinned for another
    /// repository or left out for want of room is not used, said on stderr.
    /// A URL a line cannot hold is left out, and so is a new server when
    /// MaxPins are kept.
    QStringList pinServer(const QString& url, const ServerPin& pin, const QStringList& mirrors);
    /// Drops the record of url and those of its mirrors, writing the file
    /// anew; true when there was none.
    bool forget(const QString& url);

private:
    /// A server's own pin, or the server a mirror is pinned for.
    struct Record {
        ServerPin pin;
        QString mirrorOf;
    };

    static std::optional<std::pair<QString, Record>> parse(const QByteArray& line);
    static QByteArray line(const QString& url, const Record& record);
    static bool fits(const QString& url, const Record& record);
    /// The repository url is pinned for, itself or as a mirror; empty when none.
    QString repositoryOf(const QString& url) const;
    qsizetype mirrorCount() const;
    /// Whether a new record fits, a mirror's or a server's, said on stderr when not.
    bool hasRoom(const QString& url, bool mirror) const;
    bool save();

    QString file;
    QHash<QString, Record> records; // by URL
};
