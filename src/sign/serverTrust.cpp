// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/serverTrust.h"

#include "format/programLayout.h"
#include "format/serverLine.h"
#include "sign/signature.h"
#include "sign/signedRoot.h"

#include <QDir>

#include <algorithm>

// A clock may run this far behind the maintainer's before a root counts as
// signed in the future.
static constexpr qint64 clockSlackSeconds = 24 * 60 * 60;

ServerTrust::ServerTrust(const QString& progDir)
    : serials(ProgramLayout::serialsState(progDir)), pins(ProgramLayout::pinsState(progDir))
{
    const QDir dir(ProgramLayout::keysDir(progDir));
    // The suffix is looked at by hand: a name filter compiles a pattern.
    QStringList files = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
    files.removeIf([](const QString& name) {
        return !name.endsWith(QLatin1String(".pub"), Qt::CaseInsensitive);
    });
    for (const QString& name : files.mid(0, MaxKeys)) {
        const PublicKey key = PublicKey::read(dir.filePath(name));
        if (key.isValid())
            keys.insert(key.keyId(), key);
    }
    // Of two lines for one server the first one's key holds.
    for (const ServerLine& line : readServerList(ProgramLayout::serverListFile(progDir)))
        if (!line.key.isEmpty() && !lineKeys.contains(line.url + QLatin1Char('/')))
            lineKeys.insert(line.url + QLatin1Char('/'), PublicKey::fromBase64(line.key.toUtf8()));
}

std::optional<ServerPin> ServerTrust::linePin(const QString& url) const
{
    const auto key = lineKeys.constFind(url);
    if (key == lineKeys.cend())
        return std::nullopt;
    return ServerPin{QString(), {*key}};
}

bool ServerTrust::isPinned(const QString& url) const
{
    return wasEnteredSigned(url) || lineKeys.contains(url);
}

bool ServerTrust::forget(const QString& url)
{
    return pins.forget(url);
}

QDateTime ServerTrust::clockFloor() const
{
    return QDateTime::fromSecsSinceEpoch(serials.newest(), Qt::UTC);
}

std::optional<PublicKey> ServerTrust::signer(const QByteArray& keyId,
                                             const std::optional<ServerPin>& pin) const
{
    if (!pin) {
        const auto key = keys.constFind(keyId);
        return key == keys.cend() ? std::nullopt : std::optional<PublicKey>(*key);
    }
    const auto key = std::find_if(pin->keys.cbegin(), pin->keys.cend(),
                                  [&](const PublicKey& each) { return each.keyId() == keyId; });
    return key == pin->keys.cend() ? std::nullopt : std::optional<PublicKey>(*key);
}

// The keys that may sign a server's next root: this root's signer, and the
// keys it names; a key the root no longer names is retired.
static QList<PublicKey> keysAfter(const PublicKey& signer, const SumHeader& header)
{
    QList<PublicKey> next{signer};
    for (const PublicKey& key : header.nextKeys)
        if (std::none_of(next.cbegin(), next.cend(),
                         [&](const PublicKey& each) { return each.keyId() == key.keyId(); }))
            next.append(key);
    return next;
}

ServerTrust::Verdict ServerTrust::judge(const QString& url, const QByteArray& rootSigned,
                                        const QByteArray& signature, const QDateTime& now)
{
    // A record outranks the line's key: it follows the keys handed over since.
    const std::optional<ServerPin> recorded = pins.pin(url);
    const std::optional<ServerPin> pin = recorded ? recorded : linePin(url);
    // A signature that names no key is as good as none: whoever could
    // garble it could as well have removed it.
    const Signature sig = Signature::parse(signature);
    const bool hasSignature = !signature.isNull() && sig.isValid();
    const QString keyId = hasSignature ? sig.keyIdText() : QString();
    const std::optional<PublicKey> key =
        hasSignature ? signer(sig.keyId(), pin) : std::optional<PublicKey>();
    if (!key && !pin)
        return {Status::Unsigned, keyId, QString(), std::nullopt};
    if (!key)
        return {Status::Changed, keyId,
                recorded
                    ? QStringLiteral("the server is no longer signed by a key it was signed by")
                    : QStringLiteral("the server is not signed by the key its line in the "
                                     "server list names"),
                std::nullopt};
    // On a server once entered signed, a root that fails is what an
    // attacker serving an unsigned one would try next.
    const Status failed = pin ? Status::Changed : Status::Bad;
    if (rootSigned.isNull() || !sig.verify(*key, rootSigned))
        return {failed, keyId, QStringLiteral("the signature does not verify"), std::nullopt};
    const SumFile root = SumFile::parse(SignedRoot::tableOf(rootSigned));
    if (!root.isValid() || !root.header())
        return {failed, keyId, QStringLiteral("the root's table is no signed root"), std::nullopt};
    const SumHeader& header = *root.header();
    if (recorded && header.repository != recorded->repository)
        return {Status::Changed, keyId,
                QStringLiteral("the root names repository \"%1\", not \"%2\"")
                    .arg(header.repository, recorded->repository),
                std::nullopt};
    const Verdict dated = judgeDates(keyId, header, now);
    if (dated.status != Status::Signed)
        return dated;
    // A state that cannot be written costs only the checks to come.
    serials.raise(header.repository, header.serial);
    const QStringList mirrors =
        pins.pinServer(url, {header.repository, keysAfter(*key, header)}, header.mirrors);
    return {Status::Signed, keyId, QString(), root, mirrors};
}

ServerTrust::Verdict ServerTrust::judgeDates(const QString& keyId, const SumHeader& header,
                                             const QDateTime& now) const
{
    if (header.serial > now.toSecsSinceEpoch() + clockSlackSeconds)
        return {
            Status::FutureSerial, keyId,
            QStringLiteral("the root was signed on %1, after the phone's clock")
                .arg(QDateTime::fromSecsSinceEpoch(header.serial, Qt::UTC).toString(Qt::ISODate)),
            std::nullopt};
    // A clock set back does not revive a root that expired before the
    // newest signing time seen.
    if (header.expires < std::max(now, clockFloor()))
        return {Status::Bad, keyId,
                QStringLiteral("the root expired on %1").arg(header.expires.toString(Qt::ISODate)),
                std::nullopt};
    // Whichever key signed it: while a pin holds two keys, either one's
    // older root is a replay.
    if (header.serial < serials.highest(header.repository))
        return {Status::Bad, keyId, QStringLiteral("the root is older than one seen before"),
                std::nullopt};
    return {Status::Signed, keyId, QString(), std::nullopt};
}
