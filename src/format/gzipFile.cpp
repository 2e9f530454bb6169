// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/gzipFile.h"

#include <QFile>

#include <zlib.h>

// zlib's window bits with 16 added: a gzip header and trailer.
static constexpr int gzipBits = 15 + 16;
// The size of one read from the file and the most room inflate gets per step, so the output grows
// piece by piece.
static constexpr qint64 chunk = 64 * 1024;

namespace GzipFile {

QByteArray pack(const QByteArray& data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzipBits, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return QByteArray();
    // deflateBound gives the most that this many bytes can take once deflated with these settings,
    // so the single Z_FINISH call has room to end the stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return done ? out : QByteArray();
}

std::optional<QByteArray> unpack(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    z_stream stream{};
    if (!file.open(QIODevice::ReadOnly) || inflateInit2(&stream, gzipBits) != Z_OK)
        return std::nullopt;
    QByteArray out;
    QByteArray buffer(chunk, '\0');
    int status = Z_OK;
    while (status == Z_OK && out.size() < maxBytes) {
        if (stream.avail_in == 0) {
            const QByteArray in = file.read(chunk);
            // A file that ends before its gzip stream does leaves status at Z_OK with out still
            // below maxBytes, which the check after the loop turns into nullopt. An empty file
            // goes the same way when maxBytes is above 0.
            if (in.isEmpty())
                break;
            buffer = in;
            stream.next_in = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_in = uInt(buffer.size());
        }
        const qsizetype before = out.size();
        // The last step gets only what is left: with maxBytes at 100000 and 65536 bytes unpacked,
        // room is 34464.
        const qsizetype room = qMin<qint64>(chunk, maxBytes - before);
        out.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the room inflate left unused. Cutting it off keeps out.size() the true
        // count, on which the loop's limit and the next write position rest.
        out.resize(before + room - qsizetype(stream.avail_out));
    }
    inflateEnd(&stream);
    // Cut at maxBytes is as good as whole: the readers read no further.
    if (status != Z_STREAM_END && !(status == Z_OK && out.size() >= maxBytes))
        return std::nullopt;
    return out;
}

} // namespace GzipFile
