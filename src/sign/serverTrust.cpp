// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/serverTrust.h"

#include "sign/signature.h"
#include "sign/signedRoot.h"

#include <QDir>

QString ServerTrust::keysDir(const QString& progDir)
{
    return progDir + QStringLiteral("keys/");
}

QString ServerTrust::serialsFile(const QString& progDir)
{
    return progDir + QStringLiteral("serials.state");
}

QStringList ServerTrust::Verdict::mirrors() const
{
    return status == Status::Signed && root && root->header() ? root->header()->mirrors
                                                              : QStringList();
}

ServerTrust::ServerTrust(const QString& progDir) : serials(serialsFile(progDir))
{
    const QDir dir(keysDir(progDir));
    const QStringList files =
        dir.entryList({QStringLiteral("*.pub")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : files.mid(0, MaxKeys)) {
        const PublicKey key = PublicKey::read(dir.filePath(name));
        if (key.isValid())
            keys.insert(key.keyId(), key);
    }
}

static ServerTrust::Verdict bad(const QString& keyId, const QString& reason)
{
    return {ServerTrust::Status::Bad, keyId, reason, std::nullopt};
}

ServerTrust::Verdict ServerTrust::judge(const QByteArray& rootSigned, const QByteArray& signature,
                                        const QDateTime& now)
{
    // A signature that names no key is as good as none: whoever could
    // garble it could as well have removed it.
    const Signature sig = Signature::parse(signature);
    if (signature.isNull() || !sig.isValid())
        return {Status::Unsigned, QString(), QString(), std::nullopt};
    const QString keyId = sig.keyIdText();
    const auto key = keys.constFind(sig.keyId());
    if (key == keys.cend())
        return {Status::Unsigned, keyId, QString(), std::nullopt};
    if (rootSigned.isNull() || !sig.verify(*key, rootSigned))
        return bad(keyId, QStringLiteral("the signature does not verify"));
    const SumFile root = SumFile::parse(SignedRoot::tableOf(rootSigned));
    if (!root.isValid() || !root.header())
        return bad(keyId, QStringLiteral("the root's table is no signed root"));
    const SumHeader& header = *root.header();
    if (header.expires < now)
        return bad(
            keyId,
            QStringLiteral("the root expired on %1").arg(header.expires.toString(Qt::ISODate)));
    if (header.serial < serials.highest(keyId, header.repository))
        return bad(keyId, QStringLiteral("the root is older than one seen before"));
    // A state that cannot be written costs only the rollback check to come.
    serials.raise(keyId, header.repository, header.serial);
    return {Status::Signed, keyId, QString(), root};
}
