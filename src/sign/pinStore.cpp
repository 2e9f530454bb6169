// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/pinStore.h"

#include "format/stateFile.h"

#include <algorithm>

// A field that is not empty and holds no control character, nor a blank
// unless blanks are allowed: the fields are split at blanks.
static bool isField(const QString& text, bool blanksAllowed)
{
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
            pins.insert(record->first, record->second);
        return record.has_value();
    });
}

std::optional<std::pair<QString, ServerPin>> PinStore::parse(const QByteArray& text)
{
    const qsizetype urlEnd = text.indexOf(' ');
    const qsizetype keysEnd = text.indexOf(' ', urlEnd + 1);
    if (text.size() + 1 > MaxLineBytes || urlEnd < 0 || keysEnd < 0)
        return std::nullopt;
    const QString url = QString::fromUtf8(text.left(urlEnd));
    ServerPin pin{QString::fromUtf8(text.mid(keysEnd + 1)), {}};
    for (const QByteArray& base64 : text.mid(urlEnd + 1, keysEnd - urlEnd - 1).split(',')) {
        const PublicKey key = PublicKey::fromBase64(base64);
        if (!key.isValid())
            return std::nullopt;
        pin.keys.append(key);
    }
    if (!isField(url, false) || !isField(pin.repository, true) || line(url, pin).chopped(1) != text)
        return std::nullopt;
    return std::make_pair(url, pin);
}

QByteArray PinStore::line(const QString& url, const ServerPin& pin)
{
    QByteArrayList keys;
    for (const PublicKey& key : pin.keys)
        keys.append(key.toBase64());
    return url.toUtf8() + ' ' + keys.join(',') + ' ' + pin.repository.toUtf8() + '\n';
}

std::optional<ServerPin> PinStore::pin(const QString& url) const
{
    const auto found = pins.constFind(url);
    return found == pins.cend() ? std::nullopt : std::optional<ServerPin>(*found);
}

bool PinStore::setPin(const QStringList& urls, const ServerPin& pin)
{
    for (const QString& url : urls)
        if (parse(line(url, pin).chopped(1)) && (pins.contains(url) || pins.size() < MaxPins))
            pins.insert(url, pin);
    return save();
}

bool PinStore::forget(const QString& url)
{
    return !pins.remove(url) || save();
}

bool PinStore::save()
{
    QStringList urls = pins.keys();
    std::sort(urls.begin(), urls.end());
    QByteArray data;
    for (const QString& url : std::as_const(urls))
        data += line(url, pins.value(url));
    return StateFile::write(file, data);
}
