// SPDX-License-Identifier: GPL-2.0-or-later
// E2.root's table and a signed page's entries from outside: a table that
// parses is written back to text that parses to the same entries and
// header, every entry's name is a normal path, and a page that parses is
// its own text again; the package file's entry its i.nfo gives itself has a
// normal name and a hash in lower-case hex.
#include "format/serverLayout.h"
#include "fuzzInput.h"
#include "sign/infoPackageEntry.h"
#include "sign/signedPage.h"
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
    const SignedPage page = SignedPage::parse(text);
    if (page.isValid())
        FUZZ_CHECK(SignedPage::toText(page.proof(), page.entries(), page.body()) == text);
    if (const std::optional<SumEntry> own = InfoPackageEntry::of(page.body())) {
        FUZZ_CHECK(ServerLayout::normalPath(own->name) == own->name);
        FUZZ_CHECK(own->sha256.size() == 64 && own->sha256 == own->sha256.toLower());
        FUZZ_CHECK(own->size >= 0);
    }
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
    for (const SumEntry& entry : sum.entries())
        FUZZ_CHECK(ServerLayout::normalPath(entry.name) == entry.name);
    return 0;
}
