// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QStringView>

/// One line of JSON for the screen dump, appended to one buffer: keys in the
/// order written (QJsonObject would sort them), commas put in between values.
class ZJsonLine {
public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(const char* name)
    {
        separate();
        out += '"';
        out += name;
        out += "\":";
        first = true;
    }
    void string(QStringView text)
    {
        separate();
        appendString(text);
    }
    void number(qint64 value)
    {
        separate();
        out += QByteArray::number(value);
    }
    void boolean(bool value)
    {
        separate();
        out += value ? "true" : "false";
    }
    void null()
    {
        separate();
        out += "null";
    }
    QByteArray take() { return std::move(out); }

private:
    void separate()
    {
        if (!first)
            out += ',';
        first = false;
    }
    void open(char bracket)
    {
        separate();
        out += bracket;
        first = true;
    }
    void close(char bracket)
    {
        out += bracket;
        first = false;
    }
    // UTF-8 with '"', '\' and control characters escaped; other characters as
    // they are. Written straight into room made for the longest form, six
    // bytes (an escape) for each UTF-16 unit.
    void appendString(QStringView text);

    QByteArray out;
    bool first = true; // no comma before the next value
};
