// SPDX-License-Identifier: GPL-2.0-or-later
// pins.state from outside: read without a fault, each line judged alone (a
// server's record is that of the last line for it that reads alone), and a
// record read is written and read back the same.
#include "fuzzInput.h"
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
    const QString path = fuzzFile(data, size);
    const PinStore read(path);
    QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    text.truncate(PinStore::MaxBytes);
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    // The plain version: each whole line in a file of its own, the last for a URL holding.
    QHash<QString, ServerPin> expected;
    const QString single = path + QStringLiteral(".line");
    for (const QByteArray& line : std::as_const(lines)) {
        QFile file(single);
        if (!file.open(QIODevice::WriteOnly) || file.write(line + '\n') != line.size() + 1)
            std::abort();
        file.close();
        const QString url = QString::fromUtf8(line.left(line.indexOf(' ')));
        if (const std::optional<ServerPin> pin = PinStore(single).pin(url))
            expected.insert(url, *pin);
    }
    QFile::remove(single);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const std::optional<ServerPin> pin = read.pin(it.key());
        FUZZ_CHECK(pin && samePin(*pin, it.value()));
        const QString copy = path + QStringLiteral(".copy");
        QFile::remove(copy);
        PinStore written(copy);
        FUZZ_CHECK(written.setPin({it.key()}, *pin));
        const std::optional<ServerPin> back = PinStore(copy).pin(it.key());
        QFile::remove(copy);
        FUZZ_CHECK(back && samePin(*back, *pin));
    }
    return 0;
}
