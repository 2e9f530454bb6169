// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/lineReader.h"

#include <QIODevice>

#include <cstring>
#include <utility>

static constexpr qint64 Block = 64 * 1024;

LineReader::LineReader(QIODevice& source, qint64 lineLimit, qint64 maxTotal)
    : device(source), maxLine(lineLimit), maxBytes(maxTotal),
      // What is left of a block is a line's limit at most (longer is
      // skipped), so a whole block always fits after it.
      buffer(qMin(Block, maxTotal) + lineLimit, Qt::Uninitialized)
{
}

bool LineReader::readMore()
{
    std::memmove(buffer.data(), buffer.constData() + start, size_t(end - start));
    end -= start;
    start = 0;
    const qint64 room = qMin<qint64>(buffer.size() - end, maxBytes - bytesRead);
    if (failed || room <= 0)
        return false;
    const qint64 length = device.read(buffer.data() + end, room);
    // A read error (a directory, say) ends the file: it would never reach its end.
    failed = length < 0;
    if (length <= 0)
        return false;
    end += length;
    bytesRead += length;
    return true;
}

std::optional<QByteArrayView> LineReader::lastLine()
{
    const QByteArrayView rest(buffer.constData() + start, end - start);
    start = end;
    const bool fileEnded = !failed && (bytesRead < maxBytes || device.atEnd());
    if (rest.isEmpty() || std::exchange(skipping, false) || !fileEnded)
        return std::nullopt;
    return rest;
}

std::optional<QByteArrayView> LineReader::next()
{
    for (;;) {
        const char* from = buffer.constData() + start;
        const auto* lineFeed = static_cast<const char*>(std::memchr(from, '\n', end - start));
        if (lineFeed) {
            const QByteArrayView line(from, lineFeed + 1 - from);
            start += line.size();
            if (std::exchange(skipping, false) || line.size() > maxLine)
                continue;
            return line;
        }
        // The rest begins a line that ends in a later block, unless it is too long already.
        if (skipping || end - start > maxLine) {
            skipping = true;
            start = end;
        }
        if (!readMore())
            return lastLine();
    }
}
