// SPDX-License-Identifier: GPL-2.0-or-later
// The index's diff: a diff from outside applied to a base gives its result
// or nothing, and the diff made from any two indexes gives the second.
#include "format/indexDiff.h"
#include "format/sha256.h"
#include "fuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The base up to the first NUL, the diff after it.
    const qsizetype cut = bytes.indexOf('\0');
    const QByteArray base = cut < 0 ? QByteArray() : bytes.left(cut);
    const QByteArray text = cut < 0 ? bytes : bytes.mid(cut + 1);

    const IndexDiff diff = IndexDiff::parse(text);
    if (const std::optional<QByteArray> out = diff.apply(base)) {
        FUZZ_CHECK(diff.isValid());
        FUZZ_CHECK(Sha256::of({*out}).toHex() == diff.result().sha256);
    }
    const QByteArray made = IndexDiff::make(base, text);
    FUZZ_CHECK(made.isNull() == (!text.isEmpty() && !text.endsWith('\n')));
    if (!made.isNull())
        FUZZ_CHECK(IndexDiff::parse(made).apply(base) == text);
    return 0;
}
