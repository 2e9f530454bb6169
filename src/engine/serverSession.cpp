// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/serverSession.h"

#include "engine/cachedFile.h"
#include "engine/keptCache.h"
#include "engine/mirrorTurns.h"
#include "engine/textHelpers.h"
#include "format/programLayout.h"
#include "format/serverLayout.h"
#include "format/wholeFile.h"
#include "sign/serverTrust.h"
#include "sign/signedRoot.h"
#include "sign/signedTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

// A page's proof and its files' entries, beyond the plain file's own cap.
static constexpr qint64 pageAllowance = 64 * 1024;

// The file at path as far as cap allows; null when there is none.
static QByteArray readCapped(const QString& path, qint64 cap)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray data = WholeFile::readUpTo(file, cap + 1);
    return data.isNull() ? QByteArray("") : data;
}

ServerSession::ServerSession(const QString& progDir, const QString& chosenServer)
    : programDir(progDir), cache(ProgramLayout::cacheRoot(progDir)), chosen(chosenServer)
{
}

ServerSession::~ServerSession() = default;

void ServerSession::forget()
{
    judged.clear();
    verdict = Entry::Unsigned;
    keyId.clear();
    repository.clear();
    mirrors.clear();
    chain.reset();
    rootListing.clear();
}

bool ServerSession::isSigned() const
{
    return chain && judged == chosen;
}

std::optional<ServerSession::Entry> ServerSession::refusal(ServerTrust::Status status)
{
    switch (status) {
    case ServerTrust::Status::Bad:
        return Entry::Refused;
    case ServerTrust::Status::Changed:
        return Entry::Changed;
    case ServerTrust::Status::FutureSerial:
        return Entry::FutureSerial;
    case ServerTrust::Status::Signed:
    case ServerTrust::Status::Unsigned:
        break;
    }
    return std::nullopt;
}

QSet<QString> ServerSession::enteredSigned(const QStringList& urls) const
{
    const ServerTrust trust(programDir);
    QSet<QString> pinned;
    for (const QString& url : urls)
        if (trust.wasEnteredSigned(url))
            pinned.insert(url);
    return pinned;
}

bool ServerSession::forgetKey(const QString& url)
{
    if (judged == url)
        forget();
    return ServerTrust(programDir).forget(url);
}

void ServerSession::enter(const FileFetcher& fetcher, const std::function<void(Entry)>& done)
{
    if (!judged.isEmpty() && judged == chosen) {
        done(verdict);
        return;
    }
    forget();
    const ServerTrust trust(programDir);
    trustsKey = trust.hasKeys();
    // A phone that trusts no key has no use for signatures: every server is
    // unsigned, and choosing one costs no request more than it ever did.
    // A server entered signed before is checked whatever keys are left.
    if (!trustsKey && !trust.isPinned(chosen)) {
        judged = chosen;
        done(verdict);
        return;
    }
    FetchRequest rootRequest;
    rootRequest.cap = SignedRoot::MaxBytes;
    // A server without a root is unsigned, not broken.
    rootRequest.probe = true;
    // One request whatever the server: a signed root carries the root
    // listing, and a server without one is unsigned.
    fetchChecked(cache + ServerLayout::rootName(), ServerLayout::rootFile(), std::nullopt,
                 rootRequest, fetcher, [this, done](FetchOutcome fetched) {
                     done(fetched == FetchOutcome::Cancelled ? Entry::Cancelled : judgeRoot());
                 });
}

ServerSession::Entry ServerSession::judgeRoot()
{
    const QString rootLocal = cache + ServerLayout::rootName();
    ServerTrust trust(programDir);
    const SignedRoot root = SignedRoot::split(readCapped(rootLocal, SignedRoot::MaxBytes));
    const ServerTrust::Verdict judgement =
        trust.judge(chosen, root.signedText(), root.isValid() ? root.signature() : QByteArray(),
                    QDateTime::currentDateTimeUtc());
    if (const std::optional<Entry> refused = refusal(judgement.status)) {
        qWarning("%s: %s", qUtf8Printable(chosen), qUtf8Printable(judgement.reason));
        QFile::remove(rootLocal);
        return *refused;
    }
    if (judgement.status == ServerTrust::Status::Signed) {
        chain = std::make_unique<SignedTree>(*judgement.root);
        // What the new root proves unchanged since a visit before is not fetched again.
        const KeptCache kept(cache);
        kept.restore(chosen, *chain);
        kept.markSigned(chosen);
        rootListing = SignedRoot::listingOf(root.signedText());
        if (!CachedFile::write(cache + ServerLayout::cachedListingFile(QString()), rootListing)) {
            chain.reset();
            return Entry::Cancelled;
        }
    }
    judged = chosen;
    keyId = judgement.keyId;
    if (judgement.status == ServerTrust::Status::Signed) {
        verdict = Entry::Signed;
        mirrors = judgement.mirrors;
        if (const auto& header = judgement.root->header())
            repository = header->repository;
    }
    return verdict;
}

QStringList ServerSession::bases() const
{
    return QStringList{chosen} + (isSigned() ? mirrors : QStringList());
}

// The turns of one file, each fetch started when the one before ended.
static void fetchTurns(std::shared_ptr<MirrorTurns> turns, const QString& local,
                       const FetchRequest& request, const ServerSession::FileFetcher& fetcher,
                       const ServerSession::Done& done)
{
    const QString url = turns->url();
    if (url.isEmpty()) {
        done(turns->outcome());
        return;
    }
    fetcher(local, url, request, [turns, local, request, fetcher, done](FetchOutcome outcome) {
        turns->take(outcome);
        fetchTurns(turns, local, request, fetcher, done);
    });
}

void ServerSession::fetchChecked(const QString& local, const QString& relative,
                                 const std::optional<SumEntry>& entry, FetchRequest request,
                                 const FileFetcher& fetcher, const Done& done)
{
    request.cacheRoot = cache;
    QStringList urls;
    for (const QString& base : bases())
        urls.append(ServerLayout::fileUrl(base, relative));
    auto turns = std::make_shared<MirrorTurns>(urls, local, entry, request);
    QDir().mkpath(directoryPart(local));
    fetchTurns(turns, local, request, fetcher, done);
}

QString ServerSession::listedHash(const QString& relative)
{
    if (!isSigned())
        return QString();
    if (ServerLayout::pagePlace(relative)) {
        if (chain->pageHash(relative).isEmpty())
            openCachedPage(relative);
        return chain->pageHash(relative);
    }
    const SignedTree::Expected expected = chain->expected(relative);
    return expected.entry ? QString::fromLatin1(expected.entry->sha256) : QString();
}

QString ServerSession::keptCopy(const QString& relative) const
{
    return isSigned() ? KeptCache(cache).keptPath(chosen, relative) : QString();
}

void ServerSession::openCachedPage(const QString& page)
{
    const std::optional<ServerLayout::PagePlace> place = ServerLayout::pagePlace(page);
    const QString plain = place->leaf == ServerLayout::listingName()
                              ? ServerLayout::cachedListingFile(place->folder)
                              : ServerLayout::normalPath(page);
    const QString wrapper = ServerLayout::cachedProofFile(cache + plain);
    if (QFileInfo::exists(wrapper))
        chain->open(page, readCapped(wrapper, SumFile::MaxBytes));
}

SignedTree::Expected ServerSession::expected(const QString& relative)
{
    // A package page kept from a visit before lists its files once opened again.
    const auto known = [this, &relative] {
        return chain->signedFile(relative) || chain->expected(relative).entry;
    };
    QStringList dirs = ServerLayout::normalPath(relative).split(QLatin1Char('/'));
    for (dirs.removeLast(); !known() && dirs.size() >= 2; dirs.removeLast())
        openCachedPage(dirs.join(QLatin1Char('/')) + QLatin1Char('/') + ServerLayout::infoName());
    return chain->expected(relative);
}

void ServerSession::fetchPage(const QString& local, const QString& relative,
                              const QString& signedFile, FetchRequest request,
                              const FileFetcher& fetcher, const Done& done)
{
    const QString wrapper = ServerLayout::cachedProofFile(local);
    request.cap += pageAllowance;
    const qint64 cap = request.cap;
    fetchChecked(wrapper, signedFile, std::nullopt, request, fetcher,
                 [this, local, relative, wrapper, cap, done](FetchOutcome fetched) {
                     done(fetched == FetchOutcome::Complete
                              ? openPage(local, relative, readCapped(wrapper, cap))
                              : fetched);
                 });
}

FetchOutcome ServerSession::openPage(const QString& local, const QString& relative,
                                     const QByteArray& page)
{
    // A key forgotten while the page came leaves nothing to check it against.
    if (!chain)
        return FetchOutcome::Rejected;
    const SignedTree::Opened opened = chain->open(relative, page);
    // The page stays beside its plain file: a visit after this one opens it again.
    if (!opened.error.isNull()) {
        QFile::remove(ServerLayout::cachedProofFile(local));
        qWarning("%s", qUtf8Printable(opened.error));
        return FetchOutcome::Rejected;
    }
    return CachedFile::write(local, opened.body) ? FetchOutcome::Complete : FetchOutcome::Failed;
}

void ServerSession::fetch(const QString& local, const QString& relative,
                          const FetchRequest& request, const FileFetcher& fetcher, const Done& done)
{
    if (!isSigned()) {
        fetchChecked(local, relative, std::nullopt, request, fetcher, done);
        return;
    }
    const auto place = ServerLayout::pagePlace(relative);
    // The root listing came with the root: a cleared cache gets it again from there.
    if (place && place->folder.isEmpty() && place->leaf == ServerLayout::listingName()) {
        done(CachedFile::write(local, rootListing) ? FetchOutcome::Complete : FetchOutcome::Failed);
        return;
    }
    if (place) {
        fetchPage(local, relative, place->signedFile, request, fetcher, done);
        return;
    }
    const SignedTree::Expected expected = this->expected(relative);
    // A file kept from a visit before whose hash the page opened now gives is that file.
    if (QDir::cleanPath(local) == QDir::cleanPath(cache + relative) &&
        KeptCache(cache).take(chosen, relative, *chain)) {
        done(FetchOutcome::Complete);
        return;
    }
    // A screenshot comes with its proof, to the node its package's page gives.
    if (const std::optional<QString> signedCopy = chain->signedFile(relative)) {
        fetchPage(local, relative, *signedCopy, request, fetcher, done);
        return;
    }
    if (!expected.entry) {
        qWarning("%s", qUtf8Printable(expected.error));
        done(FetchOutcome::Failed);
        return;
    }
    fetchChecked(local, relative, expected.entry, request, fetcher, done);
}

void ServerSession::locate(PackageFacts& facts)
{
    facts.urls.clear();
    facts.signedFile.reset();
    if (isSigned()) {
        const SignedTree::Expected expected = this->expected(facts.package);
        if (!expected.entry) {
            qWarning("%s", qUtf8Printable(expected.error));
            return;
        }
        facts.signedFile = *expected.entry;
        KeptCache(cache).take(chosen, facts.package, *chain);
    }
    for (const QString& base : bases())
        facts.urls.append(ServerLayout::fileUrl(base, facts.package));
}
