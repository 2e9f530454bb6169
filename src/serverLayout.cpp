// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverLayout.h"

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

// folder comes without a closing slash and is empty for the root: "" gives "/E2.list", "/games"
// gives "/games/E2.list".
QString listingFile(const QString& folder)
{
    return folder + QLatin1Char('/') + listingName();
}

// The cache uses another name than the server, so the two paths are not interchangeable.
QString cachedListingFile(const QString& folder)
{
    return folder + QStringLiteral("/list");
}

// Ends with a slash, which infoFile and screenshotFile rely on when they append names.
QString packageDir(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name + QLatin1Char('/');
}

QString infoFile(const QString& packageDir)
{
    return packageDir + infoName();
}

// Numbers carry no leading zeros: 7 gives "screens/7.png".
QString screenshotFile(const QString& packageDir, int n)
{
    return packageDir + screenshotsName() + QLatin1Char('/') + QString::number(n) +
           QStringLiteral(".png");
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
    // Slashes stay as separators while other reserved characters are encoded: "a b#1" becomes
    // "a%20b%231".
    if (isHttp(server))
        return server + QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"));
    // Outside HTTP the path is not encoded, so one with a control character gives a null string
    // instead of a URL.
    for (const QChar c : relative)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    return server + relative;
}

} // namespace ServerLayout
