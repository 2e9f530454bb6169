// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/pngCheck.h"

#include <QList>

#include <zlib.h>

#include <utility>

// Walks the chunks of a PNG file held in memory and then test-inflates its image data. The
// constructor does all the work: it checks each chunk's length and CRC, lets readHeader() take the
// image's layout from IHDR, joins the IDAT bodies and passes them to inflateRows(). That order
// matters, because inflateRows() computes the expected row sizes from the header's fields. The
// first problem found is put in failure and ends the check; a failure that is still null at the
// end means success.
static quint32 bigEndian32(const char* p)
{
    const auto* u = reinterpret_cast<const uchar*>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

// The case of a chunk type's first letter tells whether a decoder may skip it: "tEXt" may be
// passed over, an unknown "ABCD" may not. type must hold at least one character.
static bool isCritical(const QByteArray& type)
{
    return type.at(0) >= 'A' && type.at(0) <= 'Z';
}

PngCheck::PngCheck(const QByteArray& data)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!data.startsWith(signature)) {
        failure = QStringLiteral("not a PNG file");
        return;
    }
    QByteArray imageData;
    bool palette = false;
    bool inData = false;
    bool afterData = false;
    qsizetype at = signature.size();
    for (bool first = true;; first = false) {
        // 12 bytes are the smallest chunk: length, type and CRC of 4 bytes each around an empty
        // body. A file that ends without IEND also stops here, since the loop has no other normal
        // end.
        if (data.size() - at < 12) {
            failure = QStringLiteral("cut short");
            return;
        }
        const qint64 length = bigEndian32(data.constData() + at);
        const QByteArray type = data.mid(at + 4, 4);
        if (length > data.size() - at - 12) {
            failure = QStringLiteral("cut short in chunk %1").arg(QString::fromLatin1(type));
            return;
        }
        const QByteArray body = data.mid(at + 8, length);
        // The CRC covers the type and the body but not the length, so the second call carries on
        // from the result of the first.
        const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type.constData()), 4),
                                reinterpret_cast<const Bytef*>(body.constData()), uInt(length));
        if (crc != bigEndian32(data.constData() + at + 8 + length)) {
            failure = QStringLiteral("bad CRC in chunk %1").arg(QString::fromLatin1(type));
            return;
        }
        at += 12 + length;
        // True in both bad cases: another type in first place, or an IHDR later on.
        if (first != (type == "IHDR")) {
            failure = QStringLiteral("IHDR is not the first chunk, or not the only one");
            return;
        }
        if (type == "IEND")
            break;
        if (type == "IDAT") {
            if (afterData) {
                failure = QStringLiteral("IDAT chunks are not consecutive");
                return;
            }
            inData = true;
            imageData += body;
            continue;
        }
        // Any other chunk after an IDAT closes the run of image data, so a later IDAT is refused.
        // Before the first IDAT this stays false.
        afterData = inData;
        if (type == "IHDR") {
            if (!readHeader(body))
                return;
        } else if (type == "PLTE") {
            if (inData) {
                failure = QStringLiteral("PLTE after the image data");
                return;
            }
            palette = true;
        } else if (isCritical(type)) {
            failure = QStringLiteral("unknown critical chunk %1").arg(QString::fromLatin1(type));
            return;
        }
    }
    if (!inData) {
        failure = QStringLiteral("no image data");
        return;
    }
    if (colourType == 3 && !palette) {
        failure = QStringLiteral("no palette");
        return;
    }
    inflateRows(imageData);
}

bool PngCheck::readHeader(const QByteArray& body)
{
    const auto byte = [&body](int i) { return int(uchar(body.at(i))); };
    if (body.size() != 13) {
        failure = QStringLiteral("IHDR of %1 bytes").arg(body.size());
        return false;
    }
    const quint32 width = bigEndian32(body.constData());
    const quint32 height = bigEndian32(body.constData() + 4);
    const int depth = byte(8);
    colourType = byte(9);
    // Allowed bit depths of each colour type, as bits: 1 << depth.
    static const QList<std::pair<int, int>> types = {
        {0, 1 << 1 | 1 << 2 | 1 << 4 | 1 << 8 | 1 << 16},
        {2, 1 << 8 | 1 << 16},
        {3, 1 << 1 | 1 << 2 | 1 << 4 | 1 << 8},
        {4, 1 << 8 | 1 << 16},
        {6, 1 << 8 | 1 << 16}};
    static const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    bool known = false;
    // The test of depth against 16 comes first because depth is a raw byte, up to 255, and
    // shifting an int that far is undefined. Colour type 3 with depth 16 fails, as bit 16 is not
    // in its mask.
    for (const auto& [type, depths] : types)
        known = known || (type == colourType && depth <= 16 && (depths >> depth & 1));
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
        failure = QStringLiteral("image size %1×%2").arg(width).arg(height);
    } else if (!known) {
        failure = QStringLiteral("colour type %1 with bit depth %2").arg(colourType).arg(depth);
    } else if (byte(10) != 0 || byte(11) != 0 || byte(12) > 1) {
        failure = QStringLiteral("unknown compression, filter or interlace method");
    } else {
        dimensions = QSize(int(width), int(height));
        // known ensures that colourType is a valid index here; the zeros at 1 and 5 fill the gaps
        // between colour types. Type 6 with depth 8 gives 4 * 8 = 32 bits.
        bitsPerPixel = channels[colourType] * depth;
        interlaced = byte(12) == 1;
        return true;
    }
    return false;
}

bool PngCheck::inflateRows(const QByteArray& stream)
{
    // Rows of each pass: (count, bytes with the filter byte). Adam7 has seven
    // passes over a grid of 8×8 pixels, a plain image one.
    struct Pass {
        int x, y, dx, dy;
    };
    static const QList<Pass> adam7 = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const QList<Pass> passes = interlaced ? adam7 : QList<Pass>{{0, 0, 1, 1}};
    QList<std::pair<qint64, qint64>> rows;
    for (const Pass& pass : passes) {
        // Rounds up the number of grid steps from the pass's first column. For the second Adam7
        // pass, which starts at column 4, a width of 5 gives (5 - 4 + 7) / 8 = 1 column and a
        // width of 4 gives 7 / 8 = 0.
        const qint64 columns = (dimensions.width() - pass.x + pass.dx - 1) / pass.dx;
        const qint64 count = (dimensions.height() - pass.y + pass.dy - 1) / pass.dy;
        // A pass without pixels has no bytes in the stream, not even filter bytes. Its entry would
        // also never be finished below, as row counts up from 1 and cannot meet a count of 0. Rows
        // are padded to whole bytes: 5 columns of 1 bit take 1 + 12 / 8 = 2 bytes.
        if (columns > 0 && count > 0)
            rows.append({count, 1 + (columns * bitsPerPixel + 7) / 8});
    }

    z_stream z = {};
    if (inflateInit(&z) != Z_OK) {
        failure = QStringLiteral("out of memory");
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    int pass = 0;
    qint64 row = 0;
    qint64 inRow = 0;
    int status = Z_OK;
    // The output is counted and then overwritten, so memory for the rows stays at one buffer
    // however large the image is. Output beyond the last row is ignored.
    while (pass < rows.size() && status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = uInt(buffer.size());
        status = inflate(&z, Z_NO_FLUSH);
        const qint64 produced = buffer.size() - qint64(z.avail_out);
        for (qint64 i = 0; i < produced && pass < rows.size();) {
            if (inRow == 0 && uchar(buffer.at(i)) > 4) {
                failure = QStringLiteral("unknown filter type %1").arg(uchar(buffer.at(i)));
                inflateEnd(&z);
                return false;
            }
            // A row may span several buffers, and inRow carries its progress across them. A row of
            // 100001 bytes takes 65536 from the first and 34465 from the next.
            const qint64 step = qMin(rows[pass].second - inRow, produced - i);
            i += step;
            inRow += step;
            if (inRow == rows[pass].second) {
                inRow = 0;
                if (++row == rows[pass].first) {
                    row = 0;
                    ++pass;
                }
            }
        }
    }
    inflateEnd(&z);
    if (pass < rows.size()) {
        // The stream ended, or its input ran out, before the last row.
        failure = status == Z_STREAM_END || status == Z_BUF_ERROR
                      ? QStringLiteral("image data cut short")
                      : QStringLiteral("image data damaged");
        return false;
    }
    return true;
}
