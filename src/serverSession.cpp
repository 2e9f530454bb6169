// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverSession.h"

#include "engine/globals.h"
#include "engine/textHelpers.h"
#include "format/serverLayout.h"
#include "sign/serverTrust.h"
#include "sign/sumChain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>

// A minisign signature is about 300 bytes; its trusted comment may be long.
static constexpr qint64 signatureCap = 64 * 1024;

static QString cacheRoot()
{
    return ServerLayout::cacheRoot(prog_dir);
}

// The file at path as far as cap allows; null when there is none.
static QByteArray readCapped(const QString& path, qint64 cap)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray data = file.read(cap + 1);
    return data.isNull() ? QByteArray("") : data;
}

ServerSession& ServerSession::instance()
{
    static ServerSession session;
    return session;
}

ServerSession::ServerSession() = default;
ServerSession::~ServerSession() = default;

void ServerSession::forget()
{
    judged.clear();
    verdict = Entry::Unsigned;
    keyId.clear();
    repository.clear();
    mirrors.clear();
    chain.reset();
}

bool ServerSession::isSigned() const
{
    return chain && judged == server;
}

QString ServerSession::unsignedNote() const
{
    if (isSigned() || !trustsAnyKey)
        return QString();
    return keyId.isEmpty() ? lang_unsigned : lang_unsigned + QLatin1Char(' ') + keyId;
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

bool ServerSession::forgetKey(const QString& url)
{
    if (judged == url)
        forget();
    return ServerTrust(prog_dir).forget(url);
}

QString ServerSession::signedNote() const
{
    if (!isSigned())
        return QString();
    return repository.isEmpty() ? lang_signed
                                : lang_signed + QStringLiteral(": ") + repository.toHtmlEscaped();
}

ServerSession::Entry ServerSession::enter(const FetchOptions& options)
{
    if (!judged.isEmpty() && judged == server)
        return verdict;
    forget();
    ServerTrust trust(prog_dir);
    trustsAnyKey = trust.hasKeys();
    // A phone that trusts no key has no use for signatures: every server is
    // unsigned, and choosing one costs no request more than it ever did.
    // A server entered signed before is checked whatever keys are left.
    if (!trustsAnyKey && !trust.isPinned(server)) {
        judged = server;
        return verdict;
    }
    const QString sigLocal = cacheRoot() + ServerLayout::signatureFile();
    const QString sumLocal = cacheRoot() + ServerLayout::sumFile(QString());
    FetchOptions sigOptions = options;
    sigOptions.cap = signatureCap;
    // Without a signature the root's sum is not worth fetching: an
    // unsigned server costs one small request.
    const FetchOutcome sigFetched =
        fetchChecked(sigLocal, ServerLayout::signatureFile(), nullptr, sigOptions);
    if (sigFetched == FetchOutcome::Cancelled)
        return Entry::Cancelled;
    QByteArray signature = readCapped(sigLocal, signatureCap);
    QByteArray rootSum;
    if (!signature.isNull()) {
        FetchOptions sumOptions = options;
        sumOptions.cap = SumFile::MaxBytes;
        const FetchOutcome sumFetched =
            fetchChecked(sumLocal, ServerLayout::sumFile(QString()), nullptr, sumOptions);
        if (sumFetched == FetchOutcome::Cancelled) {
            QFile::remove(sigLocal);
            return Entry::Cancelled;
        }
        rootSum = readCapped(sumLocal, SumFile::MaxBytes);
    }
    const ServerTrust::Verdict judgement =
        trust.judge(server, rootSum, signature, QDateTime::currentDateTimeUtc());
    if (const std::optional<Entry> refused = refusal(judgement.status)) {
        qWarning("%s: %s", qUtf8Printable(server), qUtf8Printable(judgement.reason));
        QFile::remove(sigLocal);
        QFile::remove(sumLocal);
        return *refused;
    }
    judged = server;
    keyId = judgement.keyId;
    if (judgement.status == ServerTrust::Status::Signed) {
        verdict = Entry::Signed;
        mirrors = judgement.mirrors();
        if (const auto& header = judgement.root->header())
            repository = header->repository;
        chain = std::make_unique<SumChain>(*judgement.root);
    }
    return verdict;
}

QStringList ServerSession::bases() const
{
    return QStringList{server} + (isSigned() ? mirrors : QStringList());
}

FetchOutcome ServerSession::fetchChecked(const QString& local, const QString& relative,
                                         const SumEntry* entry, FetchOptions options)
{
    // The signed size lowers the cap, never lifts it; a file longer than
    // its sum within the cap is not the signed one.
    const bool signedSizeCaps = entry && entry->size <= options.cap;
    if (entry) {
        options.cap = std::min(options.cap, entry->size);
        options.total = entry->size;
    }
    QDir().mkpath(directoryPart(local));
    std::optional<FetchOutcome> first;
    for (const QString& base : bases()) {
        FetchOutcome outcome = fetchFile(local, ServerLayout::fileUrl(base, relative), options);
        if (outcome == FetchOutcome::Complete && entry && !SumChain::fileMatches(local, *entry)) {
            QFile::remove(local);
            outcome = FetchOutcome::Rejected;
        } else if (outcome == FetchOutcome::TooLarge && signedSizeCaps) {
            outcome = FetchOutcome::Rejected;
        }
        if (outcome == FetchOutcome::Complete || outcome == FetchOutcome::Cancelled)
            return outcome;
        if (!first)
            first = outcome;
        // Only a failure or a stall hints that another server may do better;
        // the check itself holds whichever server sends the file.
        if (outcome != FetchOutcome::Failed && outcome != FetchOutcome::Stalled)
            break;
    }
    return first.value_or(FetchOutcome::Failed);
}

QString ServerSession::listedHash(const QString& relative)
{
    if (!isSigned())
        return QString();
    const SumChain::Expected expected = chain->expected(relative);
    return expected.entry ? QString::fromLatin1(expected.entry->sha256) : QString();
}

FetchOutcome ServerSession::fetchSums(const QString& relative, const FetchOptions& options)
{
    // A sum on the way is bounded as a sum, not as the file it leads to.
    FetchOptions sumOptions = options;
    sumOptions.cap = SumFile::MaxBytes;
    while (const std::optional<SumChain::Step> step = chain->nextSum(relative)) {
        const QString local = cacheRoot() + step->path;
        const FetchOutcome fetched = fetchChecked(local, step->path, &step->entry, sumOptions);
        if (fetched != FetchOutcome::Complete)
            return fetched;
        if (!chain->addSum(step->path, readCapped(local, step->entry.size))) {
            QFile::remove(local);
            return FetchOutcome::Rejected;
        }
    }
    return FetchOutcome::Complete;
}

FetchOutcome ServerSession::fetch(const QString& local, const QString& relative,
                                  FetchOptions options)
{
    if (!isSigned())
        return fetchFile(local, ServerLayout::fileUrl(server, relative), options);
    const FetchOutcome sums = fetchSums(relative, options);
    if (sums != FetchOutcome::Complete)
        return sums;
    const SumChain::Expected expected = chain->expected(relative);
    if (!expected.entry) {
        qWarning("%s", qUtf8Printable(expected.error));
        return FetchOutcome::Failed;
    }
    return fetchChecked(local, relative, &*expected.entry, options);
}
