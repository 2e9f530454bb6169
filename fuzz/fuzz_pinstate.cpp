// SPDX-License-Identifier: GPL-2.0-or-later
// pins.state from outside: read without a fault, each line judged alone (a
// server's record is that of the last line for it that reads alone), and a
// record read is written and read back the same.
#include "fuzzInput.h"
#include "fuzzStateLines.h"
#include "sign/pinStore.h"

static bool samePin(const ServerPin& a, const ServerPin& b)
{
    if (a.repository != b.repository || a.keys.size() != b.keys.size())
        return false;
    for (qsizetype i = 0; i < a.keys.size(); ++i)
        if (a.keys.at(i).toBase64() != b.keys.at(i).toBase64())
            return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> lines = firstLines(data, size);
    const QString path = fuzzFile(lines);
    const PinStore read(path);
    // The plain version: each line in a file of its own, the last for a URL holding.
    QHash<QString, ServerPin> expected;
    const QString single = path + QStringLiteral(".line");
    for (const QByteArray& line : std::as_const(lines)) {
        writeLineAlone(single, line);
        const QString url = QString::fromUtf8(line.left(line.indexOf(' ')));
        if (const std::optional<ServerPin> pin = PinStore(single).pin(url))
            expected.insert(url, *pin);
    }
    QFile::remove(single);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const std::optional<ServerPin> pin = read.pin(it.key());
        FUZZ_CHECK(pin && samePin(*pin, it.value()));
    }
    if (expected.isEmpty())
        return 0;
    // One record written anew (each write costs a sync to disk).
    const QString url = expected.cbegin().key();
    const QString copy = path + QStringLiteral(".copy");
    QFile::remove(copy);
    FUZZ_CHECK(PinStore(copy).setPin({url}, expected.value(url)));
    const std::optional<ServerPin> back = PinStore(copy).pin(url);
    QFile::remove(copy);
    FUZZ_CHECK(back && samePin(*back, expected.value(url)));
    return 0;
}
