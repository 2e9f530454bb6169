// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <limits>
#include <optional>

class QIODevice;

/// Reads a server's text file in blocks and cuts it into lines where they
/// lie, so that a file of any size costs no more memory than a block and a
/// line's limit.
class LineReader {
public:
    /// Lines of device of at most maxLine bytes, line end included, from its
    /// first maxBytes bytes.
    LineReader(QIODevice& device, qint64 maxLine,
               qint64 maxBytes = std::numeric_limits<qint64>::max());

    /// The next line with its line end; a longer line than maxLine is
    /// skipped whole, and so is one that maxBytes cuts. The last line may
    /// lack its line feed. A read error ends the file, and the line it cuts.
    /// Nothing at the end. Valid until the next call.
    std::optional<QByteArrayView> next();

private:
    /// Moves what is left of the block to its start and reads after it;
    /// false once nothing more comes.
    bool readMore();
    /// What is left when nothing more comes: a last line without its line
    /// feed, unless the file did not end there.
    std::optional<QByteArrayView> lastLine();

    QIODevice& device;
    qint64 maxLine;
    qint64 maxBytes;
    qint64 bytesRead = 0;
    bool failed = false;
    bool skipping = false; // in a line longer than maxLine
    // The block read, with room for a line begun in the one before; lines
    // are views into it: reading a line at a time cost more than the rest
    // of reading a listing.
    QByteArray buffer;
    qsizetype start = 0; // of what is not yet cut
    qsizetype end = 0;   // of what was read
};
