// SPDX-License-Identifier: GPL-2.0-or-later
// The listing reader: every line that is not too long comes back as one
// entry, in order, without its line end and with one trailing blank less, up
// to the entries a listing may have; and a name that is not refused keeps
// every path built from it inside the cache and out of its kept folder.
#include "format/listing.h"
#include "fuzzInput.h"

#include <QStringList>

static QStringList linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    const bool finalNewline = lines.last().isEmpty();
    if (finalNewline)
        lines.removeLast();
    QStringList entries;
    qint64 kept = 0;
    for (qsizetype i = 0; i < lines.size() && entries.size() < MaxListingEntries; ++i) {
        QByteArray line = lines[i];
        const bool newline = i + 1 < lines.size() || finalNewline;
        if (line.size() + (newline ? 1 : 0) > MaxListingLine)
            continue;
        kept += line.size() + (newline ? 1 : 0);
        if (kept > MaxListingBytes)
            break;
        if (line.endsWith('\r'))
            line.chop(1);
        QString entry = QString::fromUtf8(line);
        if (entry.endsWith(QLatin1Char(' ')))
            entry.chop(1);
        entries.append(entry);
    }
    return entries;
}

static bool staysInside(const QString& root, const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(root) && !clean.startsWith(root + QStringLiteral(".kept/"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList entries = readListing(fuzzFile(data, size));
    FUZZ_CHECK(entries == linesOf(bytes));

    const QString root = QStringLiteral("/prog/cache/");
    for (const QString& entry : entries) {
        const QString name = isFolderEntry(entry) ? entry.mid(1) : entry;
        if (isRefusedName(name))
            continue;
        for (const QString& curDir : {QString(), QStringLiteral("games")}) {
            if (isFolderEntry(entry)) {
                FUZZ_CHECK(staysInside(root, root + curDir + name + QStringLiteral("/list")));
            } else {
                const QString dir = root + curDir + QLatin1Char('/') + name;
                FUZZ_CHECK(staysInside(root, dir + QStringLiteral("/i.nfo")));
                FUZZ_CHECK(staysInside(root, dir + QStringLiteral("/screens/0.png")));
            }
        }
    }
    return 0;
}
