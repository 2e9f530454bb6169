// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sign/pinStore.h"
#include "sign/publicKey.h"
#include "sign/serialStore.h"
#include "sign/sumFile.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

/// Whether a server is signed by a key the phone trusts, judged from its
/// E2.root as fetched (what its signature covers, and the signature): the trusted keys are the
/// ".pub" files in ProgramLayout::keysDir, and the highest serial seen per
/// repository, whichever key signed it, is kept in
/// ProgramLayout::serialsState. A server once entered signed is pinned to
/// its keys and repository (PinStore): from then on nothing else enters it.
/// A server whose line in the server list names a key is pinned to that key
/// from its first visit. A root speaks for its own server alone.
class ServerTrust {
public:
    enum class Status {
        Signed,   ///< a trusted key signed a root that is current
        Unsigned, ///< no signature, or one by a key that is not trusted
        Bad,      ///< a trusted key's signature fails, or the root is old or expired
        Changed, ///< a pinned server is not signed as it was: no or another key, another repository
        FutureSerial, ///< the root is signed more than a day past the phone's clock
    };
    struct Verdict {
        Status status = Status::Unsigned;
        QString keyId;               ///< the signature's key, when there is a signature
        QString reason;              ///< why a root is Bad
        std::optional<SumFile> root; ///< the root's table when Signed
        /// The root's mirrors the server may use (PinStore::pinServer), in
        /// the order to try them; none unless Signed.
        QStringList mirrors = {};
    };

    /// So many key files are read at most; more stay untrusted.
    static constexpr int MaxKeys = 64;

    /// Reads the trusted keys and the serials of progDir (ending with "/").
    explicit ServerTrust(const QString& progDir);

    /// Judges the server at url from rootSigned (the part of E2.root its
    /// signature covers: the table, an empty line, the root listing) and
    /// signature (null when the server has none) at the time now. A Signed
    /// root's serial is recorded, the server pinned to its signer, the keys
    /// it names for the next root, and its repository, and its mirrors
    /// pinned as the server's where no other record holds them.
    /// Expiry is judged against the later of now and clockFloor().
    Verdict judge(const QString& url, const QByteArray& rootSigned, const QByteArray& signature,
                  const QDateTime& now);
    /// True when at least one trusted key was read.
    bool hasKeys() const { return !keys.isEmpty(); }
    /// True when the server at url was entered signed before (not as a
    /// mirror), or its line in the server list names a key.
    bool isPinned(const QString& url) const;
    /// True when the server at url was entered signed before (not as a mirror).
    bool wasEnteredSigned(const QString& url) const { return pins.pin(url).has_value(); }
    /// Forgets how the server at url was signed, and its mirrors: it is
    /// judged as new. False when the record cannot be written.
    bool forget(const QString& url);
    /// The newest signing time verified: the clock is taken to be no earlier.
    QDateTime clockFloor() const;

private:
    /// The key that may sign the server's root under keyId: a pinned one
    /// when the server is pinned, else a trusted one.
    std::optional<PublicKey> signer(const QByteArray& keyId,
                                    const std::optional<ServerPin>& pin) const;
    Verdict judgeDates(const QString& keyId, const SumHeader& header, const QDateTime& now) const;
    /// The pin of a server never entered signed whose line names a key: that
    /// key for any repository (invalid when the line's key is none).
    std::optional<ServerPin> linePin(const QString& url) const;

    QHash<QByteArray, PublicKey> keys;  // by key id
    QHash<QString, PublicKey> lineKeys; // by URL, with its "/"
    SerialStore serials;
    PinStore pins;
};
