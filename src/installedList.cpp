// SPDX-License-Identifier: GPL-2.0-or-later
#include "installedList.h"

#include "engine/catalog.h"
#include "loadPixmap.h"

#include <QPixmap>

// Keeps the installed packages' records in the same order as the rows it appends, so that a row
// number and a record find each other through one list. show fills both in a single pass; record
// and row then look up in either direction and answer for the listing last shown. The text helpers
// are static and need no listing.
void InstalledList::show(const Catalog& catalog, const Append& append)
{
    rows.clear();
    const QPixmap installed = loadPixmap(QStringLiteral("res/img/installed.png"));
    const QPixmap update = loadPixmap(QStringLiteral("res/img/update.png"));
    for (const Catalog::InstalledEntry& entry : catalog.installed()) {
        rows.append(entry.record);
        append(entry.newer ? update : installed, rowText(entry.record));
    }
}

std::optional<InstalledPackage> InstalledList::record(int row) const
{
    if (row < 0 || row >= rows.size())
        return std::nullopt;
    return rows.at(row);
}

int InstalledList::row(const QString& server, const QString& folder, const QString& name) const
{
    for (int at = 0; at < rows.size(); ++at)
        if (rows.at(at).server == server && rows.at(at).folder == folder &&
            rows.at(at).name == name)
            return at;
    return -1;
}

QString InstalledList::rowText(const InstalledPackage& record)
{
    const QString path =
        record.folder.isEmpty() ? record.name : record.folder + QLatin1Char('/') + record.name;
    QString text = path;
    if (!record.version.isEmpty())
        text += QLatin1Char(' ') + record.version;
    return text + QStringLiteral(" @ ") + serverText(record.server);
}

QString InstalledList::serverText(const QString& server)
{
    // The 3 is the length of "://": after a scheme of four letters the text kept begins at index
    // 7.
    QString host = server.mid(server.indexOf(QLatin1String("://")) + 3);
    if (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}
