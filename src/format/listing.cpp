// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/listing.h"

#include "format/lineEnd.h"
#include "format/lineReader.h"

#include <QFile>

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
    // Entries are short: a plain loop finds their ends sooner than indexOf's setup.
    for (qsizetype from = 0, end = 0; end < size; ++end) {
        if (data[end] != u'\n')
            continue;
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
    QByteArray lines;
    lines.reserve(Batch + MaxListingLine);
    qint64 kept = 0;
    for (int count = 0; count < MaxListingEntries; ++count) {
        const std::optional<QByteArrayView> line = reader.next();
        if (!line)
            break;
        kept += line->size();
        if (kept > MaxListingBytes)
            break;
        QByteArrayView entry = withoutLineEnd(*line);
        // A blank is a whole character: taken off before decoding, it is the
        // same one trailing blank as after.
        if (entry.endsWith(' '))
            entry.chop(1);
        lines.append(entry).append('\n');
        if (lines.size() >= Batch) {
            appendDecoded(entries, lines);
            lines.resize(0); // keeps its room
        }
    }
    appendDecoded(entries, lines);
    return entries;
}

bool hasDotDotComponent(const QString& name)
{
    return name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}
