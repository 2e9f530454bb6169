// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/pinStore.h"

#include "format/stateFile.h"

#include <algorithm>

// The second field of a mirror's line; no key's base64 line reads so.
static const QByteArray mirrorField = QByteArrayLiteral("mirror-of");

// A field that is not empty and holds no control character, nor a blank
// unless blanks are allowed: the fields are split at blanks.
static bool isField(const QString& text, bool blanksAllowed)
{
    // Starting at '!' shuts out the blank as well as the control characters below it; 0x7f is the
    // one ASCII control character above.
    const char16_t lowest = blanksAllowed ? u' ' : u'!';
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [lowest](QChar c) {
        return c.unicode() >= lowest && c.unicode() != 0x7f;
    });
}

PinStore::PinStore(const QString& path) : file(path)
{
    StateFile::read(path, MaxBytes, [this](const QByteArray& text) {
        const auto record = parse(text);
        if (record)
            records.insert(record->first, record->second);
        return record.has_value();
    });
}

std::optional<std::pair<QString, PinStore::Record>> PinStore::parse(const QByteArray& text)
{
    // Without a first blank urlEnd is -1 and the second search starts at 0, which does no harm as
    // the check below refuses the line. The 1 added to the size there stands for the line end that
    // line() writes.
    const qsizetype urlEnd = text.indexOf(' ');
    const qsizetype keysEnd = text.indexOf(' ', urlEnd + 1);
    if (text.size() + 1 > MaxLineBytes || urlEnd < 0 || keysEnd < 0)
        return std::nullopt;
    const QString url = QString::fromUtf8(text.left(urlEnd));
    const QByteArray second = text.mid(urlEnd + 1, keysEnd - urlEnd - 1);
    const QString rest = QString::fromUtf8(text.mid(keysEnd + 1));
    Record record;
    if (second == mirrorField) {
        record.mirrorOf = rest;
    } else {
        record.pin.repository = rest;
        for (const QByteArray& base64 : second.split(',')) {
            const PublicKey key = PublicKey::fromBase64(base64);
            if (!key.isValid())
                return std::nullopt;
            record.pin.keys.append(key);
        }
    }
    // Writing the record again must give the same bytes, so a line with broken UTF-8 or a key in
    // another spelling is refused. What is kept is therefore written back exactly as it was read.
    if (!isField(url, false) || !fits(url, record) || line(url, record).chopped(1) != text)
        return std::nullopt;
    return std::make_pair(url, record);
}

QByteArray PinStore::line(const QString& url, const Record& record)
{
    // A filled mirrorOf is what makes a record a mirror's; its pin is then left out of the line.
    if (!record.mirrorOf.isEmpty())
        return url.toUtf8() + ' ' + mirrorField + ' ' + record.mirrorOf.toUtf8() + '\n';
    QByteArrayList keys;
    for (const PublicKey& key : record.pin.keys)
        keys.append(key.toBase64());
    return url.toUtf8() + ' ' + keys.join(',') + ' ' + record.pin.repository.toUtf8() + '\n';
}

// Whether the record of url reads back from its line as it is.
bool PinStore::fits(const QString& url, const Record& record)
{
    // A server needs a repository name, which may hold blanks, and at least one key; a mirror
    // needs a server other than itself.
    const bool fields = record.mirrorOf.isEmpty()
                            ? isField(record.pin.repository, true) && !record.pin.keys.isEmpty()
                            : isField(record.mirrorOf, false) && record.mirrorOf != url;
    return fields && isField(url, false) && line(url, record).size() <= MaxLineBytes;
}

std::optional<ServerPin> PinStore::pin(const QString& url) const
{
    const auto found = records.constFind(url);
    // A mirror's record holds no keys to judge by, so it counts as no pin.
    if (found == records.cend() || !found->mirrorOf.isEmpty())
        return std::nullopt;
    return found->pin;
}

QString PinStore::mirrorOf(const QString& url) const
{
    return records.value(url).mirrorOf;
}

QString PinStore::repositoryOf(const QString& url) const
{
    // Follows one step only: a mirror whose server has no record of its own gives an empty name.
    const Record record = records.value(url);
    return record.mirrorOf.isEmpty() ? record.pin.repository
                                     : records.value(record.mirrorOf).pin.repository;
}

qsizetype PinStore::mirrorCount() const
{
    return std::count_if(records.cbegin(), records.cend(),
                         [](const Record& record) { return !record.mirrorOf.isEmpty(); });
}

bool PinStore::hasRoom(const QString& url, bool mirror) const
{
    // The limits come to 256 records, of which 128 may be mirrors. This is asked only for a URL
    // that has no record yet, since replacing one takes no room.
    if (records.size() < MaxPins && (!mirror || mirrorCount() < MaxMirrorPins))
        return true;
    qWarning("%s: full, %s %s not pinned%s", qUtf8Printable(file),
             mirror ? "the mirror" : "the server", qUtf8Printable(url),
             mirror ? " and not used" : "");
    return false;
}

QStringList PinStore::pinServer(const QString& url, const ServerPin& pin,
                                const QStringList& mirrors)
{
    const Record own{pin, QString()};
    // A URL already recorded is overwritten even when the store is full, and one that was another
    // server's mirror becomes a server in its own right.
    if (fits(url, own) && (records.contains(url) || hasRoom(url, false)))
        records.insert(url, own);
    QStringList named;
    // The list is cut before repeats are dropped, so a repeat among the first eight uses up a
    // place and the ninth is not looked at.
    for (const QString& mirror : mirrors.first(std::min(mirrors.size(), MaxMirrors)))
        if (mirror != url && !named.contains(mirror))
            named.append(mirror);
    // The mirrors this root no longer names are retired, before the new take their room.
    records.removeIf([&](const QHash<QString, Record>::iterator record) {
        return record->mirrorOf == url && !named.contains(record.key());
    });
    QStringList usable;
    for (const QString& mirror : std::as_const(named)) {
        const Record asMirror{{}, url};
        // Only a URL without any record is pinned here, so a root cannot take over a server or
        // another server's mirror.
        if (!records.contains(mirror) && fits(mirror, asMirror) && hasRoom(mirror, true))
            records.insert(mirror, asMirror);
        // Checked after the insert, so new mirrors count too. A URL pinned elsewhere is still
        // usable if it serves the same repository; one that got no record is skipped without this
        // warning.
        if (records.value(mirror).mirrorOf == url || repositoryOf(mirror) == pin.repository)
            usable.append(mirror);
        else if (records.contains(mirror))
            qWarning("%s: %s is pinned for another repository, not used as a mirror of %s",
                     qUtf8Printable(file), qUtf8Printable(mirror), qUtf8Printable(url));
    }
    save();
    return usable;
}

bool PinStore::forget(const QString& url)
{
    const qsizetype before = records.size();
    records.remove(url);
    records.removeIf(
        [&](const QHash<QString, Record>::iterator record) { return record->mirrorOf == url; });
    // An unchanged count means nothing was removed, so the file is left alone.
    return records.size() == before || save();
}

bool PinStore::save()
{
    QStringList urls = records.keys();
    // QHash keeps no fixed order; sorting makes equal records give an equal file.
    std::sort(urls.begin(), urls.end());
    QByteArray data;
    for (const QString& url : std::as_const(urls))
        data += line(url, records.value(url));
    return StateFile::write(file, data);
}
