// SPDX-License-Identifier: GPL-2.0-or-later
// The path helpers and the path text: directory part and file name put
// together give the path back, the extension is what follows the last dot,
// bytes come back unchanged, and the shortened path text is what shortening
// one character at a time gives.
#include "engine/textHelpers.h"
#include "fuzzInput.h"
#include "pathText.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <string>

static QString shortenOneByOne(QString text, int width, const QFontMetrics& metrics)
{
    while (width < metrics.horizontalAdvance(text) && text != QLatin1String("...")) {
        text.remove(0, 1);
        text.replace(0, 3, QStringLiteral("..."));
    }
    return text;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int width = data[0] * 2;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* path = bytes.c_str(); // a C string: up to the first NUL
    const QByteArray text(path);

    const QString directory = kGetPath(path);
    const QString file = kGetFile(path);
    const QString mime = kGetMime(path);
    FUZZ_CHECK(directory == directoryPart(QString::fromLatin1(text)));
    if (text.contains('/')) {
        FUZZ_CHECK(directory.endsWith(QLatin1Char('/')));
        FUZZ_CHECK((directory + file).toLatin1() == text);
        FUZZ_CHECK(!file.contains(QLatin1Char('/')));
    } else {
        FUZZ_CHECK(directory.isEmpty() && file.isEmpty());
    }
    if (text.contains('.')) {
        FUZZ_CHECK(text.endsWith('.' + mime.toLatin1()));
        FUZZ_CHECK(!mime.contains(QLatin1Char('.')));
    } else {
        FUZZ_CHECK(mime.isEmpty());
    }

    // Measuring is slow: path texts of a few hundred characters are enough.
    const QString pathText = QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).left(300);
    const QFontMetrics metrics(QGuiApplication::font());
    // Measuring a text can load a fallback font and so change what the same
    // text measures later: a first round of both warms the font caches, the
    // second is compared.
    shortenPath(pathText, width, metrics);
    shortenOneByOne(pathText, width, metrics);
    FUZZ_CHECK(shortenPath(pathText, width, metrics) == shortenOneByOne(pathText, width, metrics));
    return 0;
}
