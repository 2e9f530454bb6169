// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/installedPackages.h"

#include "format/fieldLine.h"
#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "format/stateFile.h"
#include "format/utcTime.h"

#include <utility>

// Keeps the records of installed packages, oldest first, in memory and in a state file. Reading
// tries each line as a file line first, then as a record; writing turns each record into one or
// two lines that the same parsers accept. A package is identified by its server and its package
// directory, so a newer record replaces the older one and moves to the end. record() and drop()
// work on a copy, which write() takes over once the file is written.
InstalledPackages::InstalledPackages(const QString& path) : file(path)
{
    // A file line belongs to the record read just before it.
    bool afterRecord = false;
    StateFile::read(path, MaxRecords * MaxLineBytes, [this, &afterRecord](const QByteArray& text) {
        if (const std::optional<QString> installed = parseFile(text)) {
            // Clearing the flag here lets one record take a single file line: a second one, or one
            // before any record, is refused. It also guarantees that last() has a record to
            // return.
            if (!std::exchange(afterRecord, false))
                return false;
            packages.last().file = *installed;
            return true;
        }
        const std::optional<InstalledPackage> package = parse(text);
        // A line that fails to parse clears the flag too, so the file line after it is not given
        // to an earlier record.
        afterRecord = package.has_value();
        if (!package)
            return false;
        // Bundor writes each package once; of two records the later holds.
        const QString packageDir = ServerLayout::packageDir(package->folder, package->name);
        packages.removeIf([&](const InstalledPackage& old) {
            return samePackage(old, package->server, packageDir);
        });
        packages.append(*package);
        return true;
    });
    // The excess goes from the front, where the oldest are: of 503 records the first 3 are
    // dropped.
    if (packages.size() > MaxRecords)
        packages.remove(0, packages.size() - MaxRecords);
}

std::optional<InstalledPackage> InstalledPackages::parse(const QByteArray& line)
{
    const std::optional<QStringList> fields = stateLineFields(line, MaxLineBytes);
    if (!fields || fields->size() < 6 || fields->size() > 7)
        return std::nullopt;
    // value(6) gives an empty sum hash when there are six fields, where at(6) would be out of
    // range.
    InstalledPackage package{fields->at(0), fields->at(1), fields->at(2),   fields->at(3),
                             fields->at(4), QDateTime(),   fields->value(6)};
    // Written only when there is one.
    if (fields->size() == 7 && !isSha256Text(package.sumHash))
        return std::nullopt;
    package.installed = UtcTime::read(fields->at(5).toLatin1());
    // An empty hash means not known and is accepted; one that is present but malformed rejects the
    // whole record.
    if (package.server.isEmpty() || package.name.isEmpty() ||
        (!package.sha256.isEmpty() && !isSha256Text(package.sha256)) ||
        !package.installed.isValid())
        return std::nullopt;
    return package;
}

std::optional<QString> InstalledPackages::parseFile(const QByteArray& line)
{
    const std::optional<QStringList> fields = stateLineFields(line, MaxLineBytes);
    // The empty first field tells a file line from a record, as parse() refuses an empty server.
    if (!fields || fields->size() != 2 || !fields->at(0).isEmpty() || fields->at(1).isEmpty())
        return std::nullopt;
    return fields->at(1);
}

QByteArray InstalledPackages::lines(const InstalledPackage& package)
{
    QStringList fields{package.server, package.folder,
                       package.name,   package.version,
                       package.sha256, QString::fromLatin1(UtcTime::text(package.installed))};
    // Being last, the sum hash can be left out without shifting the other fields.
    if (!package.sumHash.isEmpty())
        fields.append(package.sumHash);
    QByteArray text = joinFields(fields).toUtf8() + '\n';
    if (!package.file.isEmpty())
        text += joinFields({QString(), package.file}).toUtf8() + '\n';
    return text;
}

bool InstalledPackages::samePackage(const InstalledPackage& package, const QString& server,
                                    const QString& packageDir)
{
    return package.server == server &&
           ServerLayout::packageDir(package.folder, package.name) == packageDir;
}

std::optional<InstalledPackage> InstalledPackages::find(const QString& server,
                                                        const QString& packageDir) const
{
    for (const InstalledPackage& package : packages)
        if (samePackage(package, server, packageDir))
            return package;
    return std::nullopt;
}

QSet<QString> InstalledPackages::namesIn(const QString& server, const QString& folder) const
{
    QSet<QString> names;
    for (const InstalledPackage& package : packages)
        if (package.folder == folder && package.server == server)
            names.insert(package.name);
    return names;
}

bool InstalledPackages::record(InstalledPackage package)
{
    package.sha256 = package.sha256.trimmed().toLower();
    // A malformed hash is cleared, not kept, because parse() would refuse the record for it below.
    if (!isSha256Text(package.sha256))
        package.sha256.clear();
    if (!isSha256Text(package.sumHash))
        package.sumHash.clear();
    // Seconds alone, as the file keeps it: what is recorded is what is read back.
    package.installed =
        QDateTime::fromSecsSinceEpoch(package.installed.toSecsSinceEpoch(), Qt::UTC);
    const QByteArray text = lines(package);
    // The size covers both lines, while parse() gets the record line alone, without its line feed.
    // Parsing it before the write refuses a record that the next start would skip.
    if (text.size() > MaxLineBytes || !parse(text.left(text.indexOf('\n')))) {
        qWarning("%s: not recorded: a record needs a server, a name and a time, and at most %d "
                 "bytes",
                 qUtf8Printable(file), int(MaxLineBytes));
        return false;
    }
    QList<InstalledPackage> kept = packages;
    const QString packageDir = ServerLayout::packageDir(package.folder, package.name);
    kept.removeIf(
        [&](const InstalledPackage& old) { return samePackage(old, package.server, packageDir); });
    kept.append(package);
    if (kept.size() > MaxRecords)
        kept.remove(0, kept.size() - MaxRecords);
    return write(kept);
}

bool InstalledPackages::drop(const QString& server, const QString& packageDir)
{
    QList<InstalledPackage> kept = packages;
    // A count of 0 means no such record, and the file is then not rewritten.
    if (kept.removeIf(
            [&](const InstalledPackage& old) { return samePackage(old, server, packageDir); }) == 0)
        return false;
    return write(kept);
}

bool InstalledPackages::write(const QList<InstalledPackage>& kept)
{
    QByteArray data;
    for (const InstalledPackage& each : kept)
        data += lines(each);
    if (!StateFile::write(file, data))
        return false;
    // Taken over after the file is written, so a failed write leaves the records unchanged.
    packages = kept;
    return true;
}
