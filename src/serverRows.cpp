// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverRows.h"

#include "engine/catalog.h"
#include "engine/serverSession.h"
#include "loadPixmap.h"

#include <QPixmap>

// Builds the server rows and keeps the lines shown, so that row() and isEmpty() answer for the
// last show() and not for later changes to the catalog.
void ServerRows::show(const Catalog& catalog, const ServerSession& session, const Append& append)
{
    servers = catalog.servers();
    QStringList bases;
    for (const QString& line : std::as_const(servers))
        bases.append(line + QLatin1Char('/'));
    // A server once entered signed carries the signed mark.
    const QSet<QString> enteredSigned = session.enteredSigned(bases);
    for (const QString& line : std::as_const(servers))
        append(icon(line, enteredSigned.contains(line + QLatin1Char('/'))), line);
}

int ServerRows::row(const QString& url) const
{
    return url.endsWith(QLatin1Char('/')) ? int(servers.indexOf(url.chopped(1))) : -1;
}

QPixmap ServerRows::icon(const QString& line, bool enteredSigned)
{
    const QString scheme =
        line.startsWith(QLatin1String("ftp://")) ? QStringLiteral("ftp") : QStringLiteral("http");
    return loadPixmap(QStringLiteral("res/img/") + scheme +
                      (enteredSigned ? QStringLiteral("-signed.png") : QStringLiteral(".png")));
}
