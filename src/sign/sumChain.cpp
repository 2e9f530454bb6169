// SPDX-License-Identifier: GPL-2.0-or-later
#include "sumChain.h"

#include "fileHash.h"
#include "serverLayout.h"

#include <QCryptographicHash>
#include <QFileInfo>

SumChain::SumChain(const SumFile& root, SumReader reader) : read(std::move(reader))
{
    sums.insert(QString(), {root, QString()});
}

bool SumChain::matches(const QByteArray& data, const SumEntry& entry)
{
    return data.size() == entry.size &&
           QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() == entry.sha256;
}

bool SumChain::fileMatches(const QString& path, const SumEntry& entry)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() == entry.size &&
           fileSha256(path) == QLatin1String(entry.sha256);
}

const SumChain::Loaded& SumChain::sum(const QString& dir)
{
    const auto found = sums.constFind(dir);
    if (found != sums.cend())
        return *found;
    const QString path = ServerLayout::sumFile(QLatin1Char('/') + dir);
    const Expected parent = expected(path);
    Loaded loaded;
    if (!parent.entry) {
        loaded.error = parent.error;
    } else {
        const QByteArray data = read(path, *parent.entry);
        if (data.isNull())
            loaded.error = QStringLiteral("%1 cannot be read").arg(path);
        else if (!matches(data, *parent.entry))
            loaded.error = QStringLiteral("%1 does not match its entry").arg(path);
        else
            loaded.sum = SumFile::parse(data);
        if (loaded.error.isNull() && !loaded.sum.isValid())
            loaded.error = path + QStringLiteral(": ") + loaded.sum.errorString();
    }
    return *sums.insert(dir, loaded);
}

SumChain::Expected SumChain::expected(const QString& path)
{
    const std::optional<ServerLayout::SumPlace> place = ServerLayout::sumPlace(path);
    if (!place)
        return {std::nullopt, QStringLiteral("%1 is not a name a sum lists").arg(path)};
    const Loaded& parent = sum(place->dir);
    if (!parent.error.isNull())
        return {std::nullopt, parent.error};
    const std::optional<SumEntry> entry = parent.sum.entry(place->name);
    if (!entry)
        return {std::nullopt,
                QStringLiteral("%1 does not list %2")
                    .arg(ServerLayout::sumFile(QLatin1Char('/') + place->dir), place->name)};
    return {entry, QString()};
}
