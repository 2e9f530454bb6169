// SPDX-License-Identifier: GPL-2.0-or-later
// pins.state from outside: read without a fault, each line judged alone (a
// URL's record is that of the last line for it that reads alone, a server's
// own or a mirror's), and a server's record read is written and read back
// the same, with the mirrors it may use pinned as its own.
#include "fuzzInput.h"
#include "fuzzStateLines.h"
#include "sign/pinStore.h"

static bool samePin(const std::optional<ServerPin>& a, const std::optional<ServerPin>& b)
{
    if (!a || !b)
        return !a && !b;
    if (a->repository != b->repository || a->keys.size() != b->keys.size())
        return false;
    for (qsizetype i = 0; i < a->keys.size(); ++i)
        if (a->keys.at(i).toBase64() != b->keys.at(i).toBase64())
            return false;
    return true;
}

struct Read {
    std::optional<ServerPin> pin;
    QString mirrorOf;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> lines = firstLines(data, size);
    const QString path = fuzzFile(lines);
    const PinStore read(path);
    // The plain version: each line in a file of its own, the last for a URL holding.
    QHash<QString, Read> expected;
    const QString single = path + QStringLiteral(".line");
    for (const QByteArray& line : std::as_const(lines)) {
        writeLineAlone(single, line);
        const QString url = QString::fromUtf8(line.left(line.indexOf(' ')));
        const PinStore alone(single);
        if (alone.pin(url) || !alone.mirrorOf(url).isEmpty())
            expected.insert(url, {alone.pin(url), alone.mirrorOf(url)});
    }
    QFile::remove(single);
    QString server;
    QStringList mirrors;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        FUZZ_CHECK(samePin(read.pin(it.key()), it->pin));
        FUZZ_CHECK(read.mirrorOf(it.key()) == it->mirrorOf);
        if (it->pin)
            server = it.key();
        else
            mirrors.append(it.key());
    }
    if (server.isEmpty())
        return 0;
    // One server written anew with the mirrors read (each write costs a sync to disk).
    const QString copy = path + QStringLiteral(".copy");
    QFile::remove(copy);
    const std::optional<ServerPin> pin = expected.value(server).pin;
    const QStringList usable = PinStore(copy).pinServer(server, *pin, mirrors);
    const PinStore back(copy);
    QFile::remove(copy);
    FUZZ_CHECK(samePin(back.pin(server), pin));
    FUZZ_CHECK(usable.size() <= PinStore::MaxMirrors && !usable.contains(server));
    for (const QString& mirror : usable)
        FUZZ_CHECK(back.mirrorOf(mirror) == server);
    return 0;
}
