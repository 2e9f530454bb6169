// SPDX-License-Identifier: GPL-2.0-or-later
// favourites.state from outside (a file cut short or written by hand): it is
// read without a fault, what it yields is whole records with a server, no
// two alike and no more than the most kept, and a record read is written
// and read back the same.
#include "engine/favourites.h"
#include "fuzzInput.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzFile(data, size);
    const Favourites read(path);
    const QList<Favourite>& records = read.records();
    FUZZ_CHECK(records.size() <= Favourites::MaxRecords);
    for (qsizetype i = 0; i < records.size(); ++i) {
        FUZZ_CHECK(!records.at(i).server.isEmpty());
        FUZZ_CHECK(records.indexOf(records.at(i)) == i);
    }
    if (records.isEmpty())
        return 0;
    const QString copy = path + QStringLiteral(".copy");
    QFile::remove(copy);
    FUZZ_CHECK(Favourites(copy).add(records.first()));
    const Favourites again(copy);
    QFile::remove(copy);
    FUZZ_CHECK(again.records().size() == 1 && again.records().first() == records.first());
    return 0;
}
