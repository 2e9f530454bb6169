// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/textHelpers.h"

#include <QStringDecoder>

// Qt's own decoders (CP1251 and KOI8-U through ICU, which Qt loads anyway):
// the Qt 5 codecs' library cost every start its loading. Stateless, so that
// each call decodes its text alone, as a codec's toUnicode() did.
static QString decode(QStringDecoder& decoder, const char* text)
{
    if (!decoder.isValid() || !text)
        return QString();
    return decoder.decode(QByteArrayView(text));
}

// Decoders live as long as the process; looking one up by name costs more
// than decoding a line, and information files are decoded a line at a time.
QString UTF(const char* text)
{
    static QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return decode(decoder, text);
}

QString ANSI(const char* text)
{
    static QStringDecoder decoder("CP1251", QStringConverter::Flag::Stateless);
    return decode(decoder, text);
}

QString KOI(const char* text)
{
    static QStringDecoder decoder("KOI8-U", QStringConverter::Flag::Stateless);
    return decode(decoder, text);
}

QString directoryPart(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString kGetPath(const char* path)
{
    return directoryPart(QString::fromLatin1(path));
}

QString kGetFile(const char* path)
{
    const QString text = QString::fromLatin1(path);
    const int slash = text.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : text.mid(slash + 1);
}

QString kGetMime(const char* path)
{
    const QString text = QString::fromLatin1(path);
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : text.mid(dot + 1);
}

QString sizeText(qint64 bytes, const SizeUnits& units)
{
    constexpr qint64 kb = 1024;
    bytes = qMax<qint64>(bytes, 0);
    // Below a kilobyte "0 Kb" or "1 Kb" would say little of a small package.
    if (bytes < kb)
        return QString::number(bytes) + QLatin1Char(' ') + units.bytes;
    // 1023.5 Kb would round up to "1024 Kb": from there on it is megabytes.
    if (bytes < kb * kb - kb / 2)
        return QString::number((bytes + kb / 2) / kb) + QLatin1Char(' ') + units.kb;
    return QString::number(double(bytes) / double(kb * kb), 'f', 1) + QLatin1Char(' ') + units.mb;
}
