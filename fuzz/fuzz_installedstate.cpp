// SPDX-License-Identifier: GPL-2.0-or-later
// installed.state from outside (a file cut short or written by hand): it is
// read without a fault, what it yields is whole records, and a record read is
// written and read back the same; any fields come back through their escaping.
#include "engine/installedPackages.h"
#include "format/fieldLine.h"
#include "fuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzFile(data, size);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The input cut at every U+0001 is a list of fields like any other.
    const QStringList fields = text.split(QChar(1));
    FUZZ_CHECK(splitFields(joinFields(fields)) == fields);
    FUZZ_CHECK(!joinFields(fields).contains(QLatin1Char('\n')));

    const InstalledPackages read(path);
    FUZZ_CHECK(read.records().size() <= InstalledPackages::MaxRecords);
    if (read.records().isEmpty())
        return 0;
    const InstalledPackage& first = read.records().first();
    FUZZ_CHECK(!first.server.isEmpty() && !first.name.isEmpty() && first.installed.isValid());
    const QString copy = path + QStringLiteral(".copy");
    QFile::remove(copy);
    FUZZ_CHECK(InstalledPackages(copy).record(first));
    const InstalledPackages again(copy);
    QFile::remove(copy);
    FUZZ_CHECK(again.records().size() == 1);
    const InstalledPackage& back = again.records().first();
    FUZZ_CHECK(back.server == first.server && back.folder == first.folder &&
               back.name == first.name && back.version == first.version &&
               back.sha256 == first.sha256 && back.installed == first.installed &&
               back.file == first.file);
    return 0;
}
