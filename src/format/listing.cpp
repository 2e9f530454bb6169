// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/listing.h"

#include "format/lineEnd.h"
#include "format/lineReader.h"
#include "format/serverLayout.h"

#include <QFile>

#include <algorithm>
#include <cstring>

// A blank is a whole character: taken off before decoding, it is the same
// one trailing blank as after.
static QByteArrayView withoutTrailingBlank(QByteArrayView line)
{
    return line.endsWith(' ') ? line.chopped(1) : line;
}

// Lines are decoded in batches of about this many bytes.
static constexpr qsizetype Batch = 64 * 1024;

// Decodes lines (each ended by a line feed) at once and appends them to
// entries. A line feed ends any UTF-8 sequence, so a bad byte still stays a
// replacement character in its own entry. The entries share the decoded
// block instead of a copy each: a listing's entries cost one allocation a
// batch, not one a line. Each line feed becomes the terminator of the entry
// before it.
static void appendDecoded(QStringList& entries, QByteArrayView lines)
{
    if (lines.isEmpty())
        return;
    QString block = QString::fromUtf8(lines);
    char16_t* const data = block.data_ptr().data();
    const qsizetype size = block.size();
    for (qsizetype from = 0; from < size;) {
        const qsizetype end = block.indexOf(QLatin1Char('\n'), from);
        data[end] = u'\0';
        QString::DataPointer shared = block.data_ptr();
        shared.ptr = data + from;
        shared.size = end - from;
        entries.append(QString(std::move(shared)));
        from = end + 1;
    }
}

QStringList readListing(const QString& path)
{
    QStringList entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    LineReader reader(file, MaxListingLine);
    // Lines are copied in whole, each with a line feed, in room made once.
    QByteArray lines(Batch + MaxListingLine, Qt::Uninitialized);
    qsizetype filled = 0;
    qint64 kept = 0;
    for (int count = 0; count < MaxListingEntries; ++count) {
        const std::optional<QByteArrayView> line = reader.next();
        if (!line)
            break;
        kept += line->size();
        if (kept > MaxListingBytes)
            break;
        const QByteArrayView entry = withoutTrailingBlank(withoutLineEnd(*line));
        std::memcpy(lines.data() + filled, entry.data(), size_t(entry.size()));
        filled += entry.size();
        lines[filled++] = '\n';
        if (filled >= Batch) {
            appendDecoded(entries, QByteArrayView(lines.constData(), filled));
            filled = 0;
        }
    }
    appendDecoded(entries, QByteArrayView(lines.constData(), filled));
    return entries;
}

QString listingEntry(QByteArrayView line)
{
    // A sequence cut at the end of the line is a replacement character like
    // any other bad byte, not dropped.
    return QString::fromUtf8(withoutTrailingBlank(line));
}

bool hasDotDotComponent(const QString& name)
{
    return name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

bool isRefusedName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        return part == QLatin1String("..") || ServerLayout::isOwnName(part);
    });
}
