// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoSigner.h"

#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "repo/repoPages.h"
#include "repo/repoTree.h"
#include "repo/repoWalk.h"
#include "sign/merkleTree.h"
#include "sign/secretKey.h"
#include "sign/signature.h"
#include "sign/signedPage.h"
#include "sign/signedRoot.h"
#include "sign/sumFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

static bool writeFile(const QString& path, const QByteArray& data, RepoReport& report)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    report.failed(path + QStringLiteral(": cannot write it: ") + file.errorString());
    return false;
}

static std::optional<QByteArray> readFile(const QString& path, RepoReport& report)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report.failed(path + QStringLiteral(": cannot read it"));
        return std::nullopt;
    }
    return file.readAll();
}

// The root's serial: the time of signing, and above the last one whatever the clock says.
static qint64 nextSerial(const QString& rootPath, qint64 now)
{
    QFile file(rootPath);
    const SignedRoot old = SignedRoot::split(
        file.open(QIODevice::ReadOnly) ? file.read(SignedRoot::MaxBytes) : QByteArray());
    const SumFile table = SumFile::parse(SignedRoot::tableOf(old.signedText()));
    return old.isValid() && table.isValid() && table.header()
               ? std::max(now, table.header()->serial + 1)
               : now;
}

// The entry of the file at path (below root) named name; none, reported, when unreadable.
static std::optional<SumEntry> entryOf(const QString& root, const QString& path,
                                       const QString& name, RepoReport& report)
{
    const QString file = RepoTree::filePath(root, path);
    const QString hash = fileSha256(file);
    if (hash.isNull()) {
        report.failed(file + QStringLiteral(": cannot read it"));
        return std::nullopt;
    }
    return SumEntry{hash.toLatin1(), QFileInfo(file).size(), name};
}

namespace {
// One folder being signed: its leaves, then its pages once its tree is known.
class FolderSigner {
public:
    FolderSigner(const QString& treeRoot, const QString& folderPath,
                 const RepoPages::Folder& folderPages)
        : root(treeRoot), path(folderPath), folder(folderPages)
    {
    }

    // Reads the listing and each package's files; false, reported, when one fails.
    bool read(RepoReport& report)
    {
        if (!path.isEmpty()) {
            const auto text = readFile(RepoTree::filePath(root, folder.listing), report);
            if (!text)
                return false;
            listing = *text;
            leaves.append({ServerLayout::listingName(), SignedPage::contentSha({}, listing)});
        }
        for (const RepoPages::Package& package : folder.packages) {
            Page page{package, SumFile(), QByteArray()};
            for (const QString& file : package.files) {
                const QString name = ServerLayout::normalPath(file).mid(package.dir.size() + 1);
                if (!SumFile::isListableName(name)) {
                    report.warn(RepoTree::filePath(root, file) +
                                QStringLiteral(": left out, a page cannot hold its name (a "
                                               "control character)"));
                    continue;
                }
                const auto entry = entryOf(root, file, name, report);
                if (!entry)
                    return false;
                page.entries.addEntry(*entry);
            }
            const auto info = readFile(RepoTree::filePath(root, package.info), report);
            if (!info)
                return false;
            page.info = *info;
            leaves.append({package.name, SignedPage::contentSha(page.entries, page.info)});
            pages.append(page);
        }
        return true;
    }

    // Writes the folder's signed listing and its packages' pages; the node.
    std::optional<SumEntry> write(RepoReport& report) const
    {
        const MerkleTree tree(leaves);
        const QString in = path.isEmpty() ? QString() : path + QLatin1Char('/');
        qint64 bytes = 0;
        if (!path.isEmpty()) {
            const QByteArray text =
                SignedPage::toText(*tree.proof(ServerLayout::listingName()), SumFile(), listing);
            if (!writeFile(RepoTree::filePath(root, in + ServerLayout::signedListingName()), text,
                           report))
                return std::nullopt;
            bytes += text.size();
        }
        for (const Page& page : pages) {
            const QByteArray text =
                SignedPage::toText(*tree.proof(page.package.name), page.entries, page.info);
            if (!writeFile(RepoTree::filePath(root, page.package.dir + QLatin1Char('/') +
                                                        ServerLayout::signedInfoName()),
                           text, report))
                return std::nullopt;
            bytes += text.size();
        }
        report.done(QStringLiteral("signed %1: %2 pages, %3 bytes")
                        .arg(RepoTree::filePath(root, path))
                        .arg(pages.size() + (path.isEmpty() ? 0 : 1))
                        .arg(bytes));
        return SumEntry{tree.root().toHex(), tree.size(), ServerLayout::folderKey(path)};
    }

    QByteArray rootListing(RepoReport& report) const
    {
        return readFile(RepoTree::filePath(root, folder.listing), report).value_or(QByteArray());
    }

private:
    struct Page {
        RepoPages::Package package;
        SumFile entries;
        QByteArray info;
    };
    QString root;
    QString path;
    RepoPages::Folder folder;
    QByteArray listing;
    QList<MerkleTree::Leaf> leaves;
    QList<Page> pages;
};
} // namespace

RepoReport RepoSigner::sign(const QString& root, const SecretKey& key, const Options& options)
{
    RepoReport report;
    const RepoPages tree(RepoWalk::files(root));
    const QString rootPath = RepoTree::filePath(root, ServerLayout::rootFile());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SumFile table;
    table.setHeader({options.repository, nextSerial(rootPath, now.toSecsSinceEpoch()),
                     now.addDays(options.days), options.mirrors});
    QByteArray rootListing;
    for (auto folder = tree.folders().cbegin(); folder != tree.folders().cend(); ++folder) {
        FolderSigner signer(root, folder.key(), folder.value());
        if (!signer.read(report))
            return report;
        const std::optional<SumEntry> node = signer.write(report);
        if (!node)
            return report;
        table.addEntry(*node);
        if (folder.key().isEmpty())
            rootListing = signer.rootListing(report);
    }
    for (const QString& path : tree.indexes()) {
        const auto index = entryOf(root, path, ServerLayout::normalPath(path), report);
        if (!index)
            return report;
        table.addEntry(*index);
    }
    const QByteArray signedPart = SignedRoot::signedPart(table.toText(), rootListing);
    const QByteArray comment = "timestamp:" + QByteArray::number(now.toSecsSinceEpoch()) +
                               "\tfile:" + ServerLayout::rootName().toUtf8() + "\thashed";
    if (writeFile(
            rootPath,
            SignedRoot::join(Signature::create(key, signedPart, comment).toText(), signedPart),
            report))
        report.done(QStringLiteral("wrote %1: %2 folders, signed by key %3")
                        .arg(rootPath)
                        .arg(tree.folders().size())
                        .arg(key.publicKey().keyIdText()));
    return report;
}
