// SPDX-License-Identifier: GPL-2.0-or-later
// Lines of server.ini from outside: a line with a key gives a URL that
// names a server on its own (not empty, no blank at its end) and a key of
// one word, and the line written back from them reads the same; a comment
// names none; any other line is the server exactly as written. A line typed
// on the phone that is taken names a plain server URL, and reads the same
// written back.
#include "format/serverLayout.h"
#include "format/serverLine.h"
#include "fuzzInput.h"

#include <QStringList>

static bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const std::optional<ServerLine> server = readServerLine(line);
        FUZZ_CHECK(server.has_value() == (!line.isEmpty() && line != QLatin1String(" ") &&
                                          !line.startsWith(QLatin1Char('#'))));
        if (const std::optional<ServerLine> typed = readTypedServerLine(line)) {
            FUZZ_CHECK(ServerLayout::isPlainServerUrl(typed->url + QLatin1Char('/')));
            const std::optional<ServerLine> again =
                readTypedServerLine(serverLineText(typed->url, typed->key));
            FUZZ_CHECK(again && again->url == typed->url && again->key == typed->key);
        }
        if (!server)
            continue;
        if (server->key.isEmpty()) {
            FUZZ_CHECK(server->url == line);
            continue;
        }
        FUZZ_CHECK(!server->url.isEmpty() && !isBlank(server->url.back()));
        FUZZ_CHECK(std::none_of(server->key.cbegin(), server->key.cend(), isBlank));
        FUZZ_CHECK(line.startsWith(server->url));
        const std::optional<ServerLine> again =
            readServerLine(serverLineText(server->url, server->key));
        FUZZ_CHECK(again && again->url == server->url && again->key == server->key);
    }
    return 0;
}
