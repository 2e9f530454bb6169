// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZJsonLine.h"

#include <cstring>

// Turns one string into a quoted JSON string at the end of the line's buffer: the buffer grows
// once to the worst case, is filled through a raw pointer, and is then cut back to the bytes
// written.
void ZJsonLine::appendString(QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    qsizetype at = out.size();
    // Two quotes plus six bytes a unit: for "a" and a newline, 14 bytes are added and 9 used. Take
    // the data pointer only after this, as growing may move the buffer.
    out.resize(at + 2 + 6 * text.size());
    char* to = out.data();
    to[at++] = '"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            // A run at once, so that surrogate pairs stay together; at most
            // three bytes for each unit, within the room made.
            qsizetype end = i + 1;
            while (end < size && text[end].unicode() >= 0x80)
                ++end;
            const QByteArray run = text.mid(i, end - i).toUtf8();
            std::memcpy(to + at, run.constData(), size_t(run.size()));
            at += run.size();
            i = end;
            continue;
        }
        if (c == '"' || c == '\\') {
            to[at++] = '\\';
            to[at++] = char(c);
        } else if (c < 0x20) {
            std::memcpy(to + at, "\\u00", 4);
            to[at + 4] = hex[c >> 4];
            to[at + 5] = hex[c & 0xf];
            at += 6;
        } else {
            to[at++] = char(c);
        }
        ++i;
    }
    to[at++] = '"';
    out.resize(at);
}
