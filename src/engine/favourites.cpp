// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/favourites.h"

#include "format/fieldLine.h"
#include "format/stateFile.h"

// Keeps the list of favourites in memory and in its state file in step. The constructor fills the
// list from the lines that parse; add() and remove() change a copy and hand it to write(), which
// replaces the list once the file is written. A failed write therefore leaves the list as it was.
Favourites::Favourites(const QString& path) : file(path)
{
    StateFile::read(path, MaxRecords * MaxLineBytes, [this](const QByteArray& text) {
        const std::optional<QStringList> fields = stateLineFields(text, MaxLineBytes);
        if (!fields || !isRecord(*fields))
            return false;
        const Favourite favourite{fields->at(0), fields->at(1), fields->at(2)};
        // A duplicate or a record past the limit is left out, yet the line counts as well formed.
        if (!kept.contains(favourite) && kept.size() < MaxRecords)
            kept.append(favourite);
        return true;
    });
}

bool Favourites::isRecord(const QStringList& fields)
{
    return fields.size() == 3 && !fields.first().isEmpty();
}

QByteArray Favourites::line(const Favourite& favourite)
{
    return joinFields({favourite.server, favourite.folder, favourite.name}).toUtf8() + '\n';
}

bool Favourites::add(const Favourite& favourite)
{
    // Built before the checks because the limit is on UTF-8 bytes with the line feed: 2048 passes,
    // 2049 is refused.
    const QByteArray added = line(favourite);
    if (kept.contains(favourite) || kept.size() >= MaxRecords || favourite.server.isEmpty() ||
        added.size() > MaxLineBytes) {
        qWarning("%s: not added: one of at most %d favourites, each with a server and at most %d "
                 "bytes",
                 qUtf8Printable(file), int(MaxRecords), int(MaxLineBytes));
        return false;
    }
    QList<Favourite> records = kept;
    records.append(favourite);
    return write(records);
}

bool Favourites::remove(const Favourite& favourite)
{
    QList<Favourite> records = kept;
    // Removing one is enough, since neither the constructor nor add() lets a duplicate in.
    if (!records.removeOne(favourite))
        return false;
    return write(records);
}

bool Favourites::write(const QList<Favourite>& records)
{
    QByteArray data;
    for (const Favourite& each : records)
        data += line(each);
    if (!StateFile::write(file, data))
        return false;
    kept = records;
    return true;
}
