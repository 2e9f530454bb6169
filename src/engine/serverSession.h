// SPDX-License-Identifier: GPL-2.0-or-later
// The chosen server as Bundor fetches from it: whether a trusted key signs
// it, and the one way its files come into the cache.
#pragma once

#include "engine/fetcher.h"
#include "engine/packageJob.h"
#include "sign/serverTrust.h"
#include "sign/signedTree.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ServerSession {
public:
    /// How a fetch ended, told when it has.
    using Done = std::function<void(FetchOutcome outcome)>;
    /// Fetches url to local as request allows and tells done how it ended,
    /// later from the event loop: the caller's way of running a download
    /// (the window's in front with its progress).
    using FileFetcher = std::function<void(const QString& local, const QString& url,
                                           const FetchRequest& request, Done done)>;

    /// What choosing a server came to.
    enum class Entry {
        Signed,       ///< a trusted key signs it: every file is checked
        Unsigned,     ///< used as it is
        Refused,      ///< a trusted key's signature fails, or the root is old or expired
        Changed,      ///< a server entered signed before is not signed as it was
        FutureSerial, ///< the root is signed more than a day past the phone's clock
        Cancelled,    ///< the user cancelled fetching the root
    };

    /// A session on the program directory progDir (its trusted keys and its
    /// cache) and on the server chosenServer names (its URL, ending with
    /// "/"), as the caller keeps it while the session lives.
    ServerSession(const QString& progDir, const QString& chosenServer);
    ~ServerSession();
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    /// Where the server's files are cached, ending with "/".
    const QString& cacheRoot() const { return cache; }

    /// Judges the chosen server by its signed root E2.root,
    /// fetched into the cache by fetcher (a signed root's
    /// listing goes into the cache as the root's); a server judged
    /// already is not fetched again, and without a trusted key nothing is
    /// fetched: every server is unsigned. A Refused server's root files leave the
    /// cache, and the next choice of it judges it anew. done is told the
    /// entry, at once when nothing is fetched.
    void enter(const FileFetcher& fetcher, const std::function<void(Entry)>& done);

    /// Forgets how the server at url was signed, so that it is judged as
    /// new the next time it is chosen. False when the record cannot be written.
    bool forgetKey(const QString& url);
    /// Forgets the chosen server's verdict (never its pin), so that the next
    /// enter() fetches its root again: Refresh.
    void judgeAgain() { forget(); }

    bool isSigned() const;
    /// Whether the phone trusts any key: without one every server is
    /// unsigned, and saying so would tell nothing.
    bool trustsAnyKey() const { return trustsKey; }
    /// The servers of urls (base URLs, each ending with "/") entered signed
    /// before, whose signature is kept (ServerTrust::wasEnteredSigned).
    QSet<QString> enteredSigned(const QStringList& urls) const;
    /// The id of the key the server's root is signed with; empty when none.
    const QString& signingKeyId() const { return keyId; }
    /// The repository a signed root names; empty when it names none.
    const QString& signedRepository() const { return repository; }

    /// RequireSigned: packages come from signed servers only.
    void setRequireSigned(bool required) { requireSigned = required; }
    /// False when RequireSigned holds and the server is not signed.
    bool mayInstall() const { return !requireSigned || isSigned(); }

    /// Fetches relative (a path on the server, as Bundor forms it) to local
    /// in the cache by fetcher. On a signed server a listing or i.nfo comes as its
    /// signed page, checked against the root, a screenshot as its signed
    /// copy, checked against its package's page, and only the plain file
    /// reaches the cache; any other file has the size and hash of the
    /// root's table or of its package's page (which caps the download and
    /// gives the progress); a file that does not match gives Rejected and
    /// is not kept, a file the tree does not list is not fetched (Failed). A fetch that
    /// fails or stalls is tried on each of a signed root's mirrors in turn.
    /// done is told the outcome, at once when nothing is fetched.
    void fetch(const QString& local, const QString& relative, const FetchRequest& request,
               const FileFetcher& fetcher, const Done& done);

    /// Where a package file is fetched from, without fetching: facts' urls
    /// become the server's URL of its package, then each of a signed root's
    /// mirrors', and on a signed server its signedFile what its package's
    /// page gives (no URL at all when the tree does not list it).
    void locate(PackageFacts& facts);

    /// On a signed server, the hash (lower-case hex) of the file at relative:
    /// for a listing or i.nfo its signed page's content hash, for any other
    /// file the SHA-256 the tree gives it, as far as fetched already:
    /// nothing is fetched. Empty when unsigned, or not known yet.
    QString listedHash(const QString& relative);
    /// On a signed server, the path of the file at relative as a visit
    /// before left it, kept but not proven by this root (an index a diff
    /// brings up to date); empty when there is none, or when unsigned.
    QString keptCopy(const QString& relative) const;

private:
    void forget();
    /// Fetches the signed page signedFile of the listing, i.nfo or
    /// screenshot relative and puts its plain file at local once it holds.
    void fetchPage(const QString& local, const QString& relative, const QString& signedFile,
                   FetchRequest request, const FileFetcher& fetcher, const Done& done);
    /// Opens the signed page that came for relative and puts its plain file at local.
    FetchOutcome openPage(const QString& local, const QString& relative, const QByteArray& page);
    /// Judges the root fetched into the cache.
    Entry judgeRoot();
    /// The entry a verdict refuses the server with; none when it enters.
    static std::optional<Entry> refusal(ServerTrust::Status status);
    /// Fetches and checks one file from the server, then from each mirror.
    void fetchChecked(const QString& local, const QString& relative,
                      const std::optional<SumEntry>& entry, FetchRequest request,
                      const FileFetcher& fetcher, const Done& done);
    QStringList bases() const;
    /// Opens the cached signed page of the listing or i.nfo at page, when
    /// there is one: no request.
    void openCachedPage(const QString& page);
    /// What the file at relative must be, from the pages opened or cached.
    SignedTree::Expected expected(const QString& relative);

    const QString programDir;
    const QString cache;
    const QString& chosen; // the server the files come from
    QString judged;        // the server judged last; empty when none is
    Entry verdict = Entry::Unsigned;
    QString keyId;
    QString repository; // the signed root's
    bool trustsKey = false;
    bool requireSigned = false;
    QStringList mirrors;
    std::unique_ptr<SignedTree> chain;
    QByteArray rootListing; // a signed root's, as its signature covers it
};
