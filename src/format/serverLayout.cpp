// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/serverLayout.h"

#include <QStringList>
#include <QUrl>

namespace ServerLayout {

QString listingName()
{
    return QStringLiteral("E2.list");
}

QString infoName()
{
    return QStringLiteral("i.nfo");
}

QString screenshotsName()
{
    return QStringLiteral("screens");
}

QString sumName()
{
    return QStringLiteral("E2.sum");
}

QString signatureName()
{
    return QStringLiteral("E2.sum.minisig");
}

QString indexName()
{
    return QStringLiteral("E2.idx");
}

QString listingFile(const QString& folder)
{
    return folder + QLatin1Char('/') + listingName();
}

QString cachedListingFile(const QString& folder)
{
    return folder + QStringLiteral("/list");
}

QString packageDir(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name + QLatin1Char('/');
}

QString infoFile(const QString& packageDir)
{
    return packageDir + infoName();
}

QString screenshotFile(const QString& packageDir, int n)
{
    return packageDir + screenshotsName() + QLatin1Char('/') + QString::number(n) +
           QStringLiteral(".png");
}

QString sumFile(const QString& dir)
{
    return (dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/')) + sumName();
}

QString signatureFile()
{
    return QLatin1Char('/') + signatureName();
}

std::optional<SumPlace> sumPlace(const QString& path)
{
    QStringList dirs = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.endsWith(QLatin1Char('/')) || dirs.isEmpty() || dirs.contains(QStringLiteral(".")) ||
        dirs.contains(QStringLiteral("..")))
        return std::nullopt;
    QString name = dirs.takeLast();
    if (name == sumName()) {
        if (dirs.isEmpty())
            return std::nullopt;
        name = dirs.takeLast() + QLatin1Char('/') + name;
    }
    if (!dirs.isEmpty() && dirs.last() == screenshotsName())
        name = dirs.takeLast() + QLatin1Char('/') + name;
    return SumPlace{dirs.join(QLatin1Char('/')), name};
}

QString cacheRoot(const QString& progDir)
{
    return progDir + QStringLiteral("cache/");
}

static bool isHttp(const QString& server)
{
    return server.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           server.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString fileUrl(const QString& server, const QString& relative)
{
    if (isHttp(server))
        return server + QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"));
    for (const QChar c : relative)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    return server + relative;
}

} // namespace ServerLayout
