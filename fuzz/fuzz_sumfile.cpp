// SPDX-License-Identifier: GPL-2.0-or-later
// E2.sum from outside: a sum that parses is written back to text that
// parses to the same entries and header, and every entry's name has a
// place in the tree that gives the name back.
#include "format/serverLayout.h"
#include "fuzzInput.h"
#include "sign/sumFile.h"

static bool sameEntries(const SumFile& a, const SumFile& b)
{
    if (a.entries().size() != b.entries().size())
        return false;
    for (const SumEntry& entry : a.entries()) {
        const std::optional<SumEntry> other = b.entry(entry.name);
        if (!other || other->sha256 != entry.sha256 || other->size != entry.size)
            return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const SumFile sum = SumFile::parse(text);
    if (!sum.isValid())
        return 0;
    const SumFile again = SumFile::parse(sum.toText());
    FUZZ_CHECK(again.isValid());
    FUZZ_CHECK(sameEntries(sum, again));
    FUZZ_CHECK(again.toText() == sum.toText());
    FUZZ_CHECK(bool(sum.header()) == bool(again.header()));
    if (sum.header()) {
        FUZZ_CHECK(again.header()->serial == sum.header()->serial);
        FUZZ_CHECK(again.header()->repository == sum.header()->repository);
        FUZZ_CHECK(again.header()->expires == sum.header()->expires);
        FUZZ_CHECK(again.header()->mirrors == sum.header()->mirrors);
    }
    // A listable name, asked for as a path from the root, has a place that
    // names it again: only the root's own sum has none.
    for (const SumEntry& entry : sum.entries()) {
        const auto place = ServerLayout::sumPlace(QLatin1Char('/') + entry.name);
        FUZZ_CHECK(bool(place) == (entry.name != ServerLayout::sumName()));
        if (place)
            FUZZ_CHECK((place->dir.isEmpty() ? QString() : place->dir + QLatin1Char('/')) +
                           place->name ==
                       entry.name);
    }
    return 0;
}
