// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <limits>
#include <optional>

class QIODevice;

/// Reads a server's text file a line at a time, never more than a line's
/// limit at once, so that a file of any size costs no more memory than that.
class LineReader {
public:
    /// Lines of device of at most maxLine bytes, line end included, from its
    /// first maxBytes bytes.
    LineReader(QIODevice& device, qint64 maxLine,
               qint64 maxBytes = std::numeric_limits<qint64>::max());

    /// The next line with its line end; a longer line than maxLine is
    /// skipped whole, and so is one that maxBytes cuts. The last line may
    /// lack its line feed. Nothing at the end. Valid until the next call.
    std::optional<QByteArrayView> next();

private:
    bool atEnd() const;
    QByteArrayView readPiece();

    QIODevice& device;
    qint64 maxBytes;
    qint64 bytesRead = 0;
    bool failed = false;
    // One buffer takes every line: a line's limit allocated per line cost
    // more than the rest of reading a listing.
    QByteArray buffer;
};
