// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/signedPage.h"

#include "format/sha256.h"

#include <algorithm>

// Writes and reads a signed page as text. toText() puts the proof line before content(), and
// contentSha() hashes content() alone, so adding or changing a proof leaves that hash as it was.
// parse() goes the other way: it cuts off the proof, hashes the rest, reads the entries and keeps
// what follows as the body. It checks the form only; SignedTree compares the hash and the proof
// with the root's table.
static const QByteArray proofKey = "proof=";

// The entries as a sum writes them, each hash in base64url: the pages'
// bytes go over the phone's link, and this is two thirds of hex.
static QByteArray entriesText(const SumFile& entries)
{
    QByteArray text;
    // A newline at the end leaves an empty piece after the split; having no blank, it is passed
    // over.
    for (const QByteArray& line : entries.toText().split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        if (blank > 0)
            text += MerkleTree::hashText(QByteArray::fromHex(line.first(blank))) +
                    line.sliced(blank) + '\n';
    }
    return text;
}

// Entries in the order toText() writes them, so that a page has one
// spelling only.
static bool inWrittenOrder(const QList<SumEntry>& entries)
{
    return std::adjacent_find(entries.cbegin(), entries.cend(),
                              [](const SumEntry& a, const SumEntry& b) {
                                  // Names compare as UTF-8 bytes, not as QString's UTF-16 units.
                                  // Equal neighbours count as out of order, so a name given twice
                                  // is refused too.
                                  return a.name.toUtf8() >= b.name.toUtf8();
                              }) == entries.cend();
}

bool SignedPage::parseEntries(QByteArrayView text)
{
    QByteArray sum;
    // The text must be empty or end with a newline, as parse() cuts it: otherwise end would be -1,
    // which first() does not take.
    for (QByteArrayView rest = text; !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = rest.first(end);
        rest = rest.sliced(end + 1);
        const std::optional<QByteArray> hash =
            MerkleTree::parseHash(line.first(std::min(line.size(), MerkleTree::HashChars)));
        // A line that is a hash and nothing more is caught before at() would read past its end.
        if (!hash || line.size() == MerkleTree::HashChars ||
            line.at(MerkleTree::HashChars) != ' ') {
            error = QStringLiteral("the entries: a line is no entry");
            return false;
        }
        sum += hash->toHex() + line.sliced(MerkleTree::HashChars).toByteArray() + '\n';
    }
    files = SumFile::parse(sum);
    if (!files.isValid() || files.header()) {
        error = QStringLiteral("the entries: ") +
                (files.isValid() ? QStringLiteral("a header") : files.errorString());
        return false;
    }
    if (!inWrittenOrder(files.entries())) {
        error = QStringLiteral("the entries: not sorted by name");
        return false;
    }
    return true;
}

SignedPage SignedPage::parse(const QByteArray& text)
{
    SignedPage page;
    qsizetype contentStart = 0;
    if (text.startsWith(proofKey)) {
        const qsizetype proofEnd = text.indexOf('\n');
        const std::optional<MerkleTree::Proof> proof =
            proofEnd > 0
                ? MerkleTree::parseProof(text.mid(proofKey.size(), proofEnd - proofKey.size()))
                : std::nullopt;
        // An empty proof is written as no line: one spelling only.
        if (!proof || proof->isEmpty()) {
            page.error = QStringLiteral("the first line is no proof");
            return page;
        }
        page.steps = *proof;
        contentStart = proofEnd + 1;
    }
    const QByteArrayView covered = QByteArrayView(text).sliced(contentStart);
    // Each byte is hashed here once; what is shown or read later is not hashed again.
    page.sha = Sha256::of({covered});
    page.covered = covered.size();
    // The first empty line ends the entries, so the body may hold empty lines of its own. After a
    // single entry of 60 bytes, blank is 60, entriesEnd is 61 to take in the entry's newline, and
    // the body starts at 62.
    const qsizetype blank = covered.startsWith('\n') ? 0 : covered.indexOf("\n\n");
    if (blank < 0) {
        page.error = QStringLiteral("no empty line before the file");
        return page;
    }
    const qsizetype entriesEnd = blank == 0 ? 0 : blank + 1;
    if (!page.parseEntries(covered.first(entriesEnd)))
        return page;
    page.plain = covered.sliced(entriesEnd + 1).toByteArray();
    return page;
}

QByteArray SignedPage::toText(const MerkleTree::Proof& proof, const SumFile& entries,
                              const QByteArray& body)
{
    const QByteArray proofLine =
        proof.isEmpty() ? QByteArray() : proofKey + MerkleTree::proofText(proof) + '\n';
    return proofLine + content(entries, body);
}

QByteArray SignedPage::content(const SumFile& entries, const QByteArray& body)
{
    return entriesText(entries) + '\n' + body;
}

QByteArray SignedPage::contentSha(const SumFile& entries, const QByteArray& body)
{
    return Sha256::of({content(entries, body)});
}
