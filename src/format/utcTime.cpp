// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/utcTime.h"

// Qt's ISO reader also takes fractions, offsets and missing seconds,
// spellings that would not survive a round trip.
static constexpr char shape[] = "dddd-dd-ddTdd:dd:ddZ";
// sizeof counts the terminating null too: 21 bytes less 1 leaves the 20 characters of a time.
static constexpr qsizetype shapeLength = sizeof(shape) - 1;

// Checks nothing itself: read() calls it once the shape has matched, so it meets digits alone,
// four at most. "0450" gives 0, 4, 45, 450.
static int number(QByteArrayView text, qsizetype from, qsizetype digits)
{
    int value = 0;
    for (qsizetype i = from; i < from + digits; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

QByteArray UtcTime::text(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODate).toLatin1();
}

QDateTime UtcTime::read(QByteArrayView text)
{
    if (text.size() != shapeLength)
        return {};
    for (qsizetype i = 0; i < shapeLength; ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i])
            return {};
    }
    const QDate date(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
    const QTime time(number(text, 11, 2), number(text, 14, 2), number(text, 17, 2));
    // The shape lets month 13 or hour 25 through, as both are two digits; the ranges are judged
    // here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}
