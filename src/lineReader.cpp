// SPDX-License-Identifier: GPL-2.0-or-later
#include "lineReader.h"

#include <QIODevice>

LineReader::LineReader(QIODevice& source, qint64 maxLine, qint64 maxTotal)
    : device(source), maxBytes(maxTotal), buffer(maxLine + 1, Qt::Uninitialized)
{
}

bool LineReader::atEnd() const
{
    return failed || device.atEnd() || bytesRead >= maxBytes;
}

QByteArrayView LineReader::readPiece()
{
    // readLine(data, n) reads n - 1 bytes at most.
    const qint64 length =
        device.readLine(buffer.data(), qMin<qint64>(buffer.size() - 1, maxBytes - bytesRead) + 1);
    // A read error (a directory, say) ends the file: it would never reach its end.
    failed = length < 0;
    bytesRead += qMax<qint64>(length, 0);
    return QByteArrayView(buffer.constData(), qMax<qint64>(length, 0));
}

std::optional<QByteArrayView> LineReader::next()
{
    while (!atEnd()) {
        const QByteArrayView line = readPiece();
        if (line.endsWith('\n') || device.atEnd())
            return line;
        while (!atEnd() && !readPiece().endsWith('\n')) {
        }
    }
    return std::nullopt;
}
