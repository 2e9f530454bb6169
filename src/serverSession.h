// SPDX-License-Identifier: GPL-2.0-or-later
// The chosen server as Bundor fetches from it: whether a trusted key signs
// it, and the one way its files come into the cache.
#pragma once

#include "download.h"
#include "sign/serverTrust.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class SumChain;
struct SumEntry;

class ServerSession {
public:
    /// What choosing a server came to.
    enum class Entry {
        Signed,       ///< a trusted key signs it: every file is checked
        Unsigned,     ///< used as it is
        Refused,      ///< a trusted key's signature fails, or the root is old or expired
        Changed,      ///< a server entered signed before is not signed as it was
        FutureSerial, ///< the root is signed more than a day past the phone's clock
        Cancelled,    ///< the user cancelled fetching the root
    };

    /// The program's one session.
    static ServerSession& instance();
    ~ServerSession();

    /// Judges the server in the global server by its root sum and signature,
    /// fetched into the cache with options' progress; a server judged
    /// already is not fetched again, and without a trusted key nothing is
    /// fetched: every server is unsigned. A Refused server's root files leave the
    /// cache, and the next choice of it judges it anew.
    Entry enter(const FetchOptions& options);

    /// Forgets how the server at url was signed, so that it is judged as
    /// new the next time it is chosen. False when the record cannot be written.
    bool forgetKey(const QString& url);

    bool isSigned() const;
    /// The page's line for an unsigned server: UNSIGNED and the key id of its
    /// signature, when it has one. Empty when signed, and when the phone
    /// trusts no key at all: then every server is unsigned and the line
    /// would tell nothing.
    QString unsignedNote() const;
    /// The page's line for a signed server: SIGNED and the repository its
    /// root sum names, as plain text. Empty when not signed.
    QString signedNote() const;

    /// RequireSigned: packages come from signed servers only.
    void setRequireSigned(bool required) { requireSigned = required; }
    /// False when RequireSigned holds and the server is not signed.
    bool mayInstall() const { return !requireSigned || isSigned(); }

    /// Fetches relative (a path on the server, as Bundor forms it) to local
    /// in the cache. On a signed server the sums on its way are fetched
    /// first, the file's size caps the download and gives the progress, and
    /// a file that does not match its sum is removed and gives Rejected; a
    /// file the tree does not list is not fetched (Failed). A fetch that
    /// fails or stalls is tried on each of a signed root's mirrors in turn.
    FetchOutcome fetch(const QString& local, const QString& relative, FetchOptions options);

    /// The SHA-256 (lower-case hex) a signed server's sums give the file at
    /// relative, from the sums fetched already: nothing is fetched. Empty
    /// when unsigned, or when no sum read so far lists it.
    QString listedHash(const QString& relative);

private:
    ServerSession();
    void forget();
    /// The entry a verdict refuses the server with; none when it enters.
    static std::optional<Entry> refusal(ServerTrust::Status status);
    /// Brings the sums on the way to relative into the chain.
    FetchOutcome fetchSums(const QString& relative, const FetchOptions& options);
    /// Fetches and checks one file from the server, then from each mirror.
    FetchOutcome fetchChecked(const QString& local, const QString& relative, const SumEntry* entry,
                              FetchOptions options);
    QStringList bases() const;

    QString judged; // the server judged last; empty when none is
    Entry verdict = Entry::Unsigned;
    QString keyId;
    QString repository; // the signed root's
    bool trustsAnyKey = false;
    bool requireSigned = false;
    QStringList mirrors;
    std::unique_ptr<SumChain> chain;
};
