// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/sumFile.h"

#include "format/serverLayout.h"
#include "format/utcTime.h"
#include "sign/boundedFile.h"

#include <algorithm>

// Reads and writes a sum's text: optional "key=value" header lines, then lines of hash, size and
// name. parse() hands each line to parseHeaderLine() or parseEntry() and stops at the first bad
// one, leaving the reason in error, which isValid() looks at. The entries live in list, and index
// gives each name's position there, so both must change together, as in addEntry(). toText()
// writes a fixed order, so the order of adding does not show.
static constexpr int hashDigits = 64;

static bool isLowerHex(const QByteArray& text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

static bool isDecimal(const QByteArray& text)
{
    // Eighteen digits always fit a qint64, so toLongLong() cannot overflow. Leading zeros are
    // refused to give each number one spelling: "10" passes, "010" does not.
    return !text.isEmpty() && text.size() <= 18 && (text == "0" || !text.startsWith('0')) &&
           std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

static bool hasControl(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

bool SumFile::isListableName(const QString& name)
{
    if (name.isEmpty() || hasControl(name))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // A leading, trailing or doubled slash makes an empty part, so "/a", "a/" and "a//b" are
    // refused as "../a" is.
    return std::none_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

bool SumFile::isMirrorUrl(const QString& url)
{
    // A mirror is the server's choice: its URL reaches the fetch command.
    return ServerLayout::isPlainServerUrl(url);
}

// Keys are lower-case words, so that a garbled entry never passes for one.
static bool isKey(const QByteArray& key)
{
    return std::all_of(key.cbegin(), key.cend(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

// A key the root names for the next root: a ".pub" file's base64 line.
static bool parseKeyLine(const QByteArray& value, SumHeader& header)
{
    const PublicKey key = PublicKey::fromBase64(value);
    // One key too many fails the line, and with it the whole sum, instead of being dropped.
    if (!key.isValid() || header.nextKeys.size() >= SumHeader::MaxNextKeys)
        return false;
    header.nextKeys.append(key);
    return true;
}

static QByteArray keyLines(const SumHeader& header)
{
    QByteArray text;
    for (const PublicKey& key : header.nextKeys)
        text += "key=" + key.toBase64() + '\n';
    return text;
}

bool SumFile::parseHeaderLine(const QByteArray& key, const QByteArray& value)
{
    if (!isKey(key))
        return false;
    // parse() sets head before it calls this, so the dereference holds.
    SumHeader& h = *head;
    const QString text = QString::fromUtf8(value);
    // A known key with a bad value falls through to the last branch and is refused there:
    // "serial=0" fails. An unknown key such as "note" passes and its value is ignored. Repeated
    // mirrors add up, while a repeated serial replaces the one before.
    if (key == "repository" && !text.isEmpty() && !hasControl(text))
        h.repository = text;
    else if (key == "serial" && isDecimal(value) && value != "0")
        h.serial = value.toLongLong();
    else if (key == "expires" && UtcTime::read(value).isValid())
        h.expires = UtcTime::read(value);
    else if (key == "mirror" && isMirrorUrl(text))
        h.mirrors.append(text);
    else if (key == "key")
        return parseKeyLine(value, h);
    else
        return key != "repository" && key != "serial" && key != "expires" && key != "mirror";
    return true;
}

bool SumFile::parseEntry(const QByteArray& line)
{
    const qsizetype sizeEnd = line.indexOf(' ', hashDigits + 1);
    // The shortest entry has 64 digits, a blank, one digit, a blank and a one-letter name: 68
    // characters. The size test comes first, so at() stays in range.
    if (line.size() < hashDigits + 4 || line.at(hashDigits) != ' ' || sizeEnd < 0)
        return false;
    SumEntry entry;
    entry.sha256 = line.left(hashDigits);
    const QByteArray size = line.mid(hashDigits + 1, sizeEnd - hashDigits - 1);
    entry.name = QString::fromUtf8(line.mid(sizeEnd + 1));
    // Bytes that are not UTF-8 change when decoded and encoded again, so the comparison refuses
    // them. A duplicate name is refused here, though addEntry() alone would replace the entry.
    if (!isLowerHex(entry.sha256) || !isDecimal(size) || !isListableName(entry.name) ||
        entry.name.toUtf8() != line.mid(sizeEnd + 1) || index.contains(entry.name))
        return false;
    entry.size = size.toLongLong();
    addEntry(entry);
    return true;
}

SumFile SumFile::parse(const QByteArray& text)
{
    SumFile sum;
    if (text.size() > MaxBytes) {
        sum.error = QStringLiteral("longer than %1 bytes").arg(MaxBytes);
        return sum;
    }
    if (!text.isEmpty() && !text.endsWith('\n')) {
        sum.error = QStringLiteral("the last line has no line end");
        return sum;
    }
    QList<QByteArray> lines = text.split('\n');
    // The text ends with a line end, so split() leaves an empty last piece; an empty text gives
    // just that piece and so no lines.
    lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype equals = line.indexOf('=');
        bool good = line.size() <= MaxLine && !line.contains('\r');
        // Header lines may come only before the first entry. In an entry the first 64 characters
        // are hex digits, so a "=" in its name lies too far right to make it a header line.
        if (good && sum.list.isEmpty() && equals > 0 && equals < hashDigits) {
            if (!sum.head)
                sum.head = SumHeader();
            good = sum.parseHeaderLine(line.left(equals), line.mid(equals + 1));
        } else if (good) {
            good = sum.parseEntry(line);
        }
        if (!good) {
            sum.error = QStringLiteral("line %1 is neither a header line nor an entry").arg(i + 1);
            return sum;
        }
    }
    // A sum without any header is valid; one with a header needs all three. Serial 0 means unset,
    // as parseHeaderLine() refuses it.
    if (sum.head &&
        (sum.head->repository.isEmpty() || sum.head->serial == 0 || !sum.head->expires.isValid()))
        sum.error = QStringLiteral("the header lacks repository, serial or expires");
    return sum;
}

SumFile SumFile::read(const QString& path)
{
    SumFile sum;
    const std::optional<QByteArray> text = BoundedFile::read(path, MaxBytes + 1, &sum.error);
    return text ? parse(*text) : sum;
}

QByteArray SumFile::toText() const
{
    QByteArray text;
    if (head) {
        text += "repository=" + head->repository.toUtf8() + '\n';
        text += "serial=" + QByteArray::number(head->serial) + '\n';
        text += "expires=" + UtcTime::text(head->expires) + '\n';
        for (const QString& mirror : head->mirrors)
            text += "mirror=" + mirror.toUtf8() + '\n';
        text += keyLines(*head);
    }
    QList<SumEntry> sorted = list;
    std::sort(sorted.begin(), sorted.end(), [](const SumEntry& a, const SumEntry& b) {
        // Bytes are compared because QString orders by UTF-16 units, which puts characters above
        // U+FFFF before U+E000 to U+FFFF.
        return a.name.toUtf8() < b.name.toUtf8();
    });
    for (const SumEntry& entry : std::as_const(sorted))
        text +=
            entry.sha256 + ' ' + QByteArray::number(entry.size) + ' ' + entry.name.toUtf8() + '\n';
    return text;
}

void SumFile::addEntry(const SumEntry& entry)
{
    const auto found = index.constFind(entry.name);
    if (found != index.cend()) {
        // The entry keeps its position, so index stays right.
        list[*found] = entry;
        return;
    }
    index.insert(entry.name, list.size());
    list.append(entry);
}

std::optional<SumEntry> SumFile::entry(const QString& name) const
{
    const auto found = index.constFind(name);
    if (found == index.cend())
        return std::nullopt;
    return list.at(*found);
}
