// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/signedPage.h"

#include <QCryptographicHash>

// Splits a signed page into proof, file entries and plain body, and joins them again. parse() cuts
// the proof off at the first newline, hashes all that follows, then looks for the empty line that
// ends the entries. toText() and contentSha() put entries and body together alike, so a writer's
// hash is the one parse() finds.
static const QByteArray proofKey = "proof=";

SignedPage SignedPage::parse(const QByteArray& text)
{
    SignedPage page;
    const qsizetype proofEnd = text.indexOf('\n');
    const std::optional<MerkleTree::Proof> proof =
        text.startsWith(proofKey) && proofEnd > 0
            ? MerkleTree::parseProof(text.mid(proofKey.size(), proofEnd - proofKey.size()))
            : std::nullopt;
    if (!proof) {
        page.error = QStringLiteral("the first line is no proof");
        return page;
    }
    page.steps = *proof;
    const QByteArrayView covered = QByteArrayView(text).sliced(proofEnd + 1);
    // Each byte is hashed here once; what is shown or read later is not hashed again.
    page.sha = QCryptographicHash::hash(covered, QCryptographicHash::Sha256);
    const qsizetype blank = covered.startsWith('\n') ? 0 : covered.indexOf("\n\n");
    if (blank < 0) {
        page.error = QStringLiteral("no empty line before the file");
        return page;
    }
    // For "A\n\nB" blank is 1 and entriesEnd 2: the entries are "A\n" and the body starts at 3.
    // Without entries, "\nB" gives 0 and a body from 1.
    const qsizetype entriesEnd = blank == 0 ? 0 : blank + 1;
    page.files = SumFile::parse(covered.first(entriesEnd).toByteArray());
    if (!page.files.isValid() || page.files.header()) {
        page.error = QStringLiteral("the entries: ") +
                     (page.files.isValid() ? QStringLiteral("a header") : page.files.errorString());
        return page;
    }
    page.plain = covered.sliced(entriesEnd + 1).toByteArray();
    return page;
}

QByteArray SignedPage::toText(const MerkleTree::Proof& proof, const SumFile& entries,
                              const QByteArray& body)
{
    return proofKey + MerkleTree::proofText(proof) + '\n' + entries.toText() + '\n' + body;
}

QByteArray SignedPage::contentSha(const SumFile& entries, const QByteArray& body)
{
    return QCryptographicHash::hash(entries.toText() + '\n' + body, QCryptographicHash::Sha256);
}
