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

/// The servers entered signed, kept in the state file
/// ProgramLayout::pinsState (trust on first use): one line each, the server's URL,
/// its keys' ".pub" base64 lines joined by ",", and the repository name,
/// separated by single blanks. A line that breaks this is skipped and the
/// rest kept; of two lines for one URL the later holds.
class PinStore {
public:
    /// A file longer than this is cut at a line.
    static constexpr qint64 MaxBytes = 1024 * 1024;
    /// A longer line is no record Bundor wrote, and is not written.
    static constexpr qsizetype MaxLineBytes = 4096;
    /// So many servers are recorded at most, so the file stays under MaxBytes.
    static constexpr qsizetype MaxPins = MaxBytes / MaxLineBytes;

    /// Reads the records of the file at path.
    explicit PinStore(const QString& path);

    /// The record of the server at url; none when it was never entered signed.
    std::optional<ServerPin> pin(const QString& url) const;
    /// Records pin for each of urls (a server and its mirrors) and writes
    /// the file anew in one step. A URL a line cannot hold is left out, and
    /// so is a new one past MaxPins.
    /// False, said on stderr, when it cannot be written.
    bool setPin(const QStringList& urls, const ServerPin& pin);
    /// Drops the record of url, writing the file anew; true when there was none.
    bool forget(const QString& url);

private:
    static std::optional<std::pair<QString, ServerPin>> parse(const QByteArray& line);
    static QByteArray line(const QString& url, const ServerPin& pin);
    bool save();

    QString file;
    QHash<QString, ServerPin> pins; // by URL
};
