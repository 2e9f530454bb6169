// SPDX-License-Identifier: GPL-2.0-or-later
// serials.state from outside: read without a fault, each line judged alone
// (the newest serial is the newest of the lines read one at a time), and a
// rewrite never lowers a serial.
#include "fuzzInput.h"
#include "fuzzStateLines.h"
#include "sign/serialStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> lines = firstLines(data, size);
    const QString path = fuzzFile(lines);
    SerialStore read(path);
    // The plain version: each line in a file of its own.
    qint64 newest = 0;
    const QString single = path + QStringLiteral(".line");
    for (const QByteArray& line : std::as_const(lines)) {
        writeLineAlone(single, line);
        newest = std::max(newest, SerialStore(single).newest());
    }
    QFile::remove(single);
    FUZZ_CHECK(read.newest() == newest);
    const QString copy = path + QStringLiteral(".copy");
    QFile::copy(path, copy);
    SerialStore written(copy);
    if (written.raise(QStringLiteral("fuzz"), 1)) {
        const SerialStore again(copy);
        FUZZ_CHECK(again.newest() == std::max<qint64>(newest, 1));
        FUZZ_CHECK(again.highest(QStringLiteral("fuzz")) >= 1);
    }
    QFile::remove(copy);
    return 0;
}
