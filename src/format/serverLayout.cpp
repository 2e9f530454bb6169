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

QString rootName()
{
    return QStringLiteral("E2.root");
}

QString signedListingName()
{
    return QStringLiteral("E2.signed");
}

QString signedInfoName()
{
    return QStringLiteral("i.signed");
}

QString indexName()
{
    return QStringLiteral("E2.idx");
}

QString packedIndexName()
{
    return QStringLiteral("E2.idx.gz");
}

QString publicKeyName()
{
    return QStringLiteral("E2.pub");
}

QString webPageName()
{
    return QStringLiteral("index.html");
}

QString listingFile(const QString& folder)
{
    return folder + QLatin1Char('/') + listingName();
}

QString cachedListingName()
{
    return QStringLiteral("list");
}

QString cachedListingFile(const QString& folder)
{
    return folder + QLatin1Char('/') + cachedListingName();
}

QString cachedProofFile(const QString& cachedFile)
{
    return cachedFile + QStringLiteral(".signed");
}

QString keptName()
{
    return QStringLiteral(".kept");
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

QString rootFile()
{
    return QLatin1Char('/') + rootName();
}

QString normalPath(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.endsWith(QLatin1Char('/')) || parts.isEmpty() || parts.contains(QStringLiteral(".")) ||
        parts.contains(QStringLiteral("..")))
        return QString();
    return parts.join(QLatin1Char('/'));
}

QString folderKey(const QString& folder)
{
    const QString dir = normalDir(folder);
    return dir.isEmpty() ? signedListingName() : dir + QLatin1Char('/') + signedListingName();
}

QString signedScreenshot(const QString& path)
{
    return path + QStringLiteral(".signed");
}

QString normalDir(const QString& dir)
{
    return dir.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

std::optional<PagePlace> pagePlace(const QString& path)
{
    QStringList parts = normalPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    const QString name = parts.takeLast();
    const QString dir = parts.join(QLatin1Char('/'));
    const QString in = dir.isEmpty() ? QString() : dir + QLatin1Char('/');
    if (name == listingName())
        return PagePlace{dir, listingName(), in + signedListingName()};
    if (name != infoName() || parts.isEmpty())
        return std::nullopt;
    const QString package = parts.takeLast();
    return PagePlace{parts.join(QLatin1Char('/')), package, in + signedInfoName()};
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
