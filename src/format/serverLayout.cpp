// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/serverLayout.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace ServerLayout {

// Names the files of a server and of its cached copy, and builds and checks the paths and URLs
// that lead to them. Paths are joined with "/" and brought to one form by normalPath() and
// normalDir(), so that different spellings of a place give one key. The URL functions split a URL
// at pathStart() and treat what follows as a path. Everything here works on strings alone and
// keeps no state.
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

QString indexDiffName()
{
    return QStringLiteral("E2.idx.diff");
}

// The root folder is "", which gives "/E2.list".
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

// Compares one path component exactly, case included; isRefusedName() splits a name and asks for
// each part. A new file of the cache's own must be added here, or a server's entry could take its
// place.
bool isOwnName(const QString& name)
{
    return name == keptName() || name == plainName() || name == cachedListingName() ||
           name == rootName() || name == cachedProofFile(cachedListingName()) ||
           name == cachedProofFile(infoName());
}

// Ends with "/", which infoFile() and screenshotFile() count on: "games" and "snake" give
// "games/snake/", and then "games/snake/screens/2.png".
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

// Drops empty parts, so "//a//b" becomes "a/b". The result is null for a path that names no file
// (empty or ending with "/") or that has a "." or ".." part.
QString normalPath(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.endsWith(QLatin1Char('/')) || parts.isEmpty() || parts.contains(QStringLiteral(".")) ||
        parts.contains(QStringLiteral("..")))
        return QString();
    return parts.join(QLatin1Char('/'));
}

// The root needs its own case, or its key would begin with "/". "/games/" gives "games/E2.signed".
QString folderKey(const QString& folder)
{
    const QString dir = normalDir(folder);
    return dir.isEmpty() ? signedListingName() : dir + QLatin1Char('/') + signedListingName();
}

QString signedScreenshot(const QString& path)
{
    return path + QStringLiteral(".signed");
}

// Unlike normalPath(), takes a trailing "/" and leaves "." and ".." in place.
QString normalDir(const QString& dir)
{
    return dir.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// Tells a listing from an information file by the last name: "games/E2.list" gives "games",
// "E2.list" and "games/E2.signed", while "games/snake/i.nfo" gives "games", "snake" and
// "games/snake/i.signed". Any other path gives nothing.
std::optional<PagePlace> pagePlace(const QString& path)
{
    QStringList parts = normalPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    const QString name = parts.takeLast();
    const QString dir = parts.join(QLatin1Char('/'));
    // Formed before the package is taken off parts, so for an information file it still includes
    // the package's directory.
    const QString in = dir.isEmpty() ? QString() : dir + QLatin1Char('/');
    if (name == listingName())
        return PagePlace{dir, listingName(), in + signedListingName()};
    // An information file at the root has no directory to name its package.
    if (name != infoName() || parts.isEmpty())
        return std::nullopt;
    const QString package = parts.takeLast();
    return PagePlace{parts.join(QLatin1Char('/')), package, in + signedInfoName()};
}

// The characters a URL never needs to escape, and "/". A "%" is not among them, and empty text
// passes.
bool isPlainText(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               u == '-' || u == '.' || u == '_' || u == '~' || u == '/';
    });
}

QString plainName()
{
    return QStringLiteral(".plain");
}

// The extension a stand-in keeps, so that an installer still tells the kind
// of package by it: 1 to 8 ASCII letters and digits after the last name's last dot.
static QString plainExtension(const QString& path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers both no dot (-1) and a name that only begins with one: ".deb" has no extension.
    if (dot <= 0)
        return QString();
    const QString extension = name.mid(dot + 1);
    const bool plain = !extension.isEmpty() && extension.size() <= 8 &&
                       std::all_of(extension.cbegin(), extension.cend(), [](QChar c) {
                           // isLetterOrNumber() alone would accept letters of any script.
                           return c.unicode() < 128 && c.isLetterOrNumber();
                       });
    return plain ? QLatin1Char('.') + extension : QString();
}

// A plain path stands for itself; any other becomes ".plain/", 64 hex digits and the extension, so
// "my game.deb" keeps its ".deb".
QString plainStandIn(const QString& path)
{
    if (isPlainText(path))
        return path;
    // "a//b" and "a/b" are one file: the normal path is hashed, or, for a
    // path that has none, the path as it is.
    const QString normal = normalPath(path);
    const QByteArray hash = QCryptographicHash::hash((normal.isNull() ? path : normal).toUtf8(),
                                                     QCryptographicHash::Sha256);
    return plainName() + QLatin1Char('/') + QString::fromLatin1(hash.toHex()) +
           plainExtension(path);
}

// Where a URL's path starts: the first "/" after its scheme's "://" (after
// its start without one); its size when it has none.
static qsizetype pathStart(const QString& url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    const qsizetype slash = url.indexOf(QLatin1Char('/'), scheme < 0 ? 0 : scheme + 3);
    return slash < 0 ? url.size() : slash;
}

static bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

static bool isEscapeAt(QStringView text, qsizetype i)
{
    // The length is tested before the two digits are read, so a "%" cut short at the end is no
    // escape.
    return text.at(i) == QLatin1Char('%') && i + 2 < text.size() && isHexDigit(text.at(i + 1)) &&
           isHexDigit(text.at(i + 2));
}

static bool isInertPath(QStringView path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        // An escape is stepped over whole: "a%20b" passes, "a b" and "a%2" do not.
        if (isEscapeAt(path, i))
            i += 2;
        else if (!isPlainText(path.mid(i, 1)))
            return false;
    }
    return true;
}

static QString encoded(QStringView text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text.toString(), "/"));
}

QString fileUrl(const QString& server, const QString& relative)
{
    const qsizetype start = pathStart(server);
    QString url = server.left(start);
    const QStringView path = QStringView(server).mid(start);
    // Start of the stretch not yet written; encoding it together with an escape would turn "%20"
    // into "%2520".
    qsizetype run = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isEscapeAt(path, i)) {
            url += encoded(path.mid(run, i - run));
            url += path.mid(i, 3);
            i += 2;
            run = i + 1;
        }
    }
    url += encoded(path.mid(run)) + QLatin1Char('/') + encoded(relative);
    // No empty path segment: a store that maps paths to keys has no "//"
    // ("/repo//E2.list" is no key of "/repo/E2.list").
    QString joined = url.left(start);
    // Starts at the path, so the two slashes after the scheme survive.
    for (qsizetype i = start; i < url.size(); ++i)
        if (url.at(i) != QLatin1Char('/') || !joined.endsWith(QLatin1Char('/')))
            joined += url.at(i);
    return joined;
}

bool hasInertPath(const QString& url)
{
    return isInertPath(QStringView(url).mid(pathStart(url)));
}

// Not empty, and only ASCII letters, digits and the characters of extra.
static bool isAlphanumericOr(QStringView text, const char* extra)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [extra](QChar c) {
        const char16_t u = c.unicode();
        // strchr() also finds the terminating zero, and a character above 127 could be cut to a
        // matching one by the cast; both are kept out first.
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               (u > 0 && u < 128 && std::strchr(extra, char(u)));
    });
}

// A host name or IPv4 address, or an IPv6 address in brackets, with an
// optional port: nothing a shell could read, and no user name to pass.
static bool isPlainAuthority(QStringView authority)
{
    qsizetype hostEnd = 0;
    if (authority.startsWith(QLatin1Char('['))) {
        // A missing "]" gives 0 and is refused. In "[::1]:80" hostEnd is 5, which leaves "::1" to
        // check and ":80" as the port.
        hostEnd = authority.indexOf(QLatin1Char(']')) + 1;
        if (hostEnd <= 0 || !isAlphanumericOr(authority.mid(1, hostEnd - 2), ":."))
            return false;
    } else {
        hostEnd = authority.indexOf(QLatin1Char(':'));
        if (hostEnd < 0)
            hostEnd = authority.size();
        if (!isAlphanumericOr(authority.left(hostEnd), ".-"))
            return false;
    }
    const QStringView port = authority.mid(hostEnd);
    // A lone ":" is refused, as its port is empty. isDigit() accepts digits of other scripts, so
    // the ASCII check is needed beside it.
    return port.isEmpty() ||
           (port.startsWith(QLatin1Char(':')) && isAlphanumericOr(port.mid(1), "") &&
            std::all_of(port.cbegin() + 1, port.cend(), [](QChar c) { return c.isDigit(); }));
}

// Accepts lower-case schemes only and needs the final "/". A query is refused, since "?" is not
// plain, and so is an empty host.
bool isPlainServerUrl(const QString& url)
{
    qsizetype scheme = -1;
    for (const char* prefix : {"http://", "https://", "ftp://"})
        if (url.startsWith(QLatin1String(prefix)))
            scheme = qsizetype(std::strlen(prefix));
    if (scheme < 0 || !url.endsWith(QLatin1Char('/')))
        return false;
    const qsizetype start = pathStart(url);
    return isPlainAuthority(QStringView(url).mid(scheme, start - scheme)) &&
           isInertPath(QStringView(url).mid(start));
}

} // namespace ServerLayout
