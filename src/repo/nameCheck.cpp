// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/nameCheck.h"

#include "format/listing.h"
#include "format/serverLayout.h"

// Judges names used in a package tree and words what is wrong with them, or returns a null string.
// The functions are independent of each other and keep no state, and each gives one problem at
// most. nameProblem looks through the whole name, while the clash tests mainly compare its last
// component with the file names that ServerLayout gives.
QString nameProblem(const QString& name)
{
    if (hasDotDotComponent(name))
        return QStringLiteral("Bundor refuses the name \"%1\" (a \"..\" component)").arg(name);
    // Stops at the first bad character: "a b#c" is reported for its blank alone.
    for (const QChar c : name) {
        if (c.isSpace())
            return QStringLiteral("the name \"%1\" holds a blank, which makes trouble in URLs")
                .arg(name);
        if (c == QLatin1Char('%') || c == QLatin1Char('#') || c == QLatin1Char('?'))
            return QStringLiteral("the name \"%1\" holds \"%2\", which makes trouble in URLs")
                .arg(name, c);
    }
    return QString();
}

QString cacheClash(const QString& name)
{
    // "games/list" gives "list"; a name without a slash is taken whole.
    const QString last = name.section(QLatin1Char('/'), -1);
    // Asked for an empty folder path, so that dropping the first character leaves the bare file
    // name.
    const QString cachedListing = ServerLayout::cachedListingFile(QString()).mid(1);
    if (last != cachedListing && last != ServerLayout::infoName() &&
        last != ServerLayout::screenshotsName())
        return QString();
    return QStringLiteral("the name \"%1\" collides with Bundor's cache, which keeps its own "
                          "\"%2\" files there")
        .arg(name, last);
}

QString signedClash(const QString& name)
{
    const QString last = name.section(QLatin1Char('/'), -1);
    // The last two are the proofs kept beside a cached listing and a cached information file.
    const QStringList own = {
        ServerLayout::keptName(),
        ServerLayout::plainName(),
        ServerLayout::rootName(),
        ServerLayout::signedListingName(),
        ServerLayout::signedInfoName(),
        ServerLayout::cachedProofFile(ServerLayout::cachedListingFile(QString()).mid(1)),
        ServerLayout::cachedProofFile(ServerLayout::infoName())};
    if (!own.contains(last))
        return QString();
    return QStringLiteral("the name \"%1\" is one a signed tree or Bundor's cache of it uses for "
                          "its own \"%2\" files")
        .arg(name, last);
}

QString siteClash(const QString& name, bool atRoot)
{
    const QString last = name.section(QLatin1Char('/'), -1);
    // Tested at any depth, since folders below the root have web pages too.
    if (last == ServerLayout::webPageName())
        return QStringLiteral("the name \"%1\" is the one bundor-repo html writes its web pages "
                              "to")
            .arg(name);
    // Compares the whole name: "games/E2.pub" in the root's listing lies in a folder below and
    // does not take the key's place.
    if (atRoot && name == ServerLayout::publicKeyName())
        return QStringLiteral("the name \"%1\" is the one bundor-repo sign writes the public key "
                              "to")
            .arg(name);
    return QString();
}
