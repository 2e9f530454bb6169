// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/queueFile.h"

#include "format/fieldLine.h"
#include "format/fileHash.h"
#include "format/listing.h"
#include "format/stateFile.h"

// Turns kept packages into lines of text and back. write() makes one line per package with line()
// and hands the joined bytes to StateFile; read() is given the lines one by one and passes each to
// parse(), which yields a whole package or nothing. line() and parse() must agree on the order of
// the fields. This constant counts those before the URLs, without the two that a state puts in
// front.
static constexpr int fixedFields = 10;

static QString optionalNumber(const std::optional<qint64>& number)
{
    return number ? QString::number(*number) : QString();
}

// An empty field is none; anything but a size is a broken line.
static bool readSize(const QString& field, std::optional<qint64>& size)
{
    if (field.isEmpty())
        return true;
    bool ok = false;
    const qint64 value = field.toLongLong(&ok);
    if (!ok || value < 0)
        return false;
    size = value;
    return true;
}

static bool isHashOrEmpty(const QString& field)
{
    return field.isEmpty() || isSha256Text(field);
}

// The states a line may name in its leading fields.
static std::optional<DownloadQueue::State> keptState(const QString& name)
{
    // Waiting is missing here because line() writes no leading fields for it; a line that names it
    // this way is refused.
    for (const DownloadQueue::State state :
         {DownloadQueue::State::Fetched, DownloadQueue::State::Installing})
        if (name == DownloadQueue::stateName(state))
            return state;
    return std::nullopt;
}

QList<KeptPackage> QueueFile::read(const QString& path, const QString& cacheRoot)
{
    QList<KeptPackage> packages;
    // The limit is 200 * 8192 = 1638400 bytes, the most that write() can put together.
    StateFile::read(path, MaxEntries * MaxLineBytes, [&](const QByteArray& text) {
        const std::optional<KeptPackage> package = parse(text, cacheRoot);
        // Good lines past the 200th are dropped but still answered with true: only a line that
        // does not parse gives false.
        if (package && packages.size() < MaxEntries)
            packages.append(*package);
        return package.has_value();
    });
    return packages;
}

std::optional<KeptPackage> QueueFile::parse(const QByteArray& line, const QString& cacheRoot)
{
    std::optional<QStringList> fields = stateLineFields(line, MaxLineBytes);
    if (!fields)
        return std::nullopt;
    KeptPackage kept;
    // An empty first field can mark a state because no line may have an empty server. The size is
    // tested first so that at(1) exists.
    if (fields->size() > 2 && fields->at(0).isEmpty()) {
        const std::optional<DownloadQueue::State> state = keptState(fields->at(1));
        if (!state)
            return std::nullopt;
        kept.state = *state;
        fields->remove(0, 2);
    }
    // At least one URL must follow, so 10 fields are refused and 11 are the fewest accepted. This
    // also keeps the indexes 0 to 9 below in range.
    if (fields->size() <= fixedFields)
        return std::nullopt;
    InstalledPackage& record = kept.package.record;
    PackageFacts& facts = kept.package.facts;
    record.server = fields->at(0);
    record.folder = fields->at(1);
    record.name = fields->at(2);
    record.version = fields->at(3);
    record.sha256 = fields->at(4);
    record.sumHash = fields->at(5);
    facts.cacheRoot = cacheRoot;
    facts.package = fields->at(6);
    // An empty field leaves the optional unset, so that "no hash" is not taken for a hash that is
    // empty.
    if (!record.sha256.isEmpty())
        facts.sha256 = record.sha256;
    std::optional<qint64> signedSize;
    const QString signedHash = fields->at(9);
    // These checks also fill facts.bytes and signedSize as readSize() passes. The last one wants
    // the signed size and hash both or neither; a size of 0 counts as present.
    if (record.server.isEmpty() || record.name.isEmpty() || facts.package.isEmpty() ||
        isRefusedName(facts.package) || !isHashOrEmpty(record.sha256) ||
        !isHashOrEmpty(record.sumHash) || !readSize(fields->at(7), facts.bytes) ||
        !readSize(fields->at(8), signedSize) || !isHashOrEmpty(signedHash) ||
        signedSize.has_value() != !signedHash.isEmpty())
        return std::nullopt;
    if (signedSize)
        facts.signedFile = SumEntry{signedHash.toLatin1(), *signedSize, QString()};
    facts.urls = fields->mid(fixedFields);
    return kept;
}

QByteArray QueueFile::line(const KeptPackage& kept)
{
    const InstalledPackage& record = kept.package.record;
    const PackageFacts& facts = kept.package.facts;
    const std::optional<qint64> signedSize =
        facts.signedFile ? std::optional(facts.signedFile->size) : std::nullopt;
    QStringList fields;
    // A waiting package starts directly with its server, which parse() reads as Waiting by
    // default.
    if (kept.state != DownloadQueue::State::Waiting)
        fields << QString() << DownloadQueue::stateName(kept.state);
    // The hash comes from facts, not from the record; parse() puts it back into both.
    fields << QStringList{record.server,
                          record.folder,
                          record.name,
                          record.version,
                          facts.sha256.value_or(QString()),
                          record.sumHash,
                          facts.package,
                          optionalNumber(facts.bytes),
                          optionalNumber(signedSize),
                          facts.signedFile ? QString::fromLatin1(facts.signedFile->sha256)
                                           : QString()};
    fields += facts.urls;
    return joinFields(fields).toUtf8() + '\n';
}

bool QueueFile::write(const QString& path, const QList<KeptPackage>& packages)
{
    QByteArray data;
    // first() may not be asked for more than the list holds: 3 packages give 3, 250 give the first
    // 200.
    for (const KeptPackage& package : packages.first(qMin(packages.size(), MaxEntries))) {
        const QByteArray text = line(package);
        // Never a line the reader would skip: one too long is not kept.
        if (text.size() <= MaxLineBytes)
            data += text;
    }
    return StateFile::write(path, data);
}
