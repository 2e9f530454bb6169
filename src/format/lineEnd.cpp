// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/lineEnd.h"

// Cuts one line feed, then one carriage return, off a line's end; a carriage return without a line
// feed goes too.
QByteArrayView withoutLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QByteArray withoutLineEnd(QByteArray line)
{
    line.truncate(withoutLineEnd(QByteArrayView(line)).size());
    return line;
}
