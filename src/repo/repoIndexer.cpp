// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoIndexer.h"

#include "format/serverLayout.h"
#include "repo/packageIndex.h"
#include "repo/repoTree.h"

#include <QFileInfo>
#include <QSaveFile>

QStringList RepoIndexer::entries(const QString& path, const QStringList& folders,
                                 const QStringList& packages)
{
    const QString prefix = path.isEmpty() ? QStringLiteral("/") : QStringLiteral("//");
    QStringList lines;
    for (const QString& name : folders)
        lines.append(prefix + name);
    return lines + packages;
}

static QString counted(qsizetype n, const char* noun)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(noun) +
           (n == 1 ? QString() : QStringLiteral("s"));
}

RepoReport RepoIndexer::index(const QString& root, bool force)
{
    RepoReport report;
    const QList<RepoTree::Folder> folders = RepoTree::folders(root);
    for (const RepoTree::Folder& folder : folders) {
        for (const QString& link : folder.links)
            report.warn(link + QStringLiteral(": left out, ") + RepoTree::linkProblem());
        const QString listing = RepoTree::filePath(root, ServerLayout::listingFile(folder.path));
        if (QFileInfo(listing).isSymLink()) {
            report.failed(QStringLiteral("could not write ") + listing + QStringLiteral(": ") +
                          RepoTree::linkProblem());
            continue;
        }
        if (!force && QFileInfo::exists(listing)) {
            report.done(QStringLiteral("kept ") + listing +
                        QStringLiteral(" (--force replaces it)"));
            continue;
        }
        QSaveFile file(listing);
        if (file.open(QIODevice::WriteOnly)) {
            for (const QString& line : entries(folder.path, folder.folders, folder.packages))
                file.write(line.toUtf8() + '\n');
        }
        if (!file.commit()) {
            report.failed(QStringLiteral("could not write ") + listing + QStringLiteral(": ") +
                          file.errorString());
            continue;
        }
        report.done(QStringLiteral("wrote ") + listing + QStringLiteral(": ") +
                    counted(folder.folders.size(), "folder") + QStringLiteral(", ") +
                    counted(folder.packages.size(), "package"));
    }
    // Derived from the tree alone, like a listing nobody edits: always written anew.
    const QString index = RepoTree::filePath(root, QLatin1Char('/') + ServerLayout::indexName());
    QString error = QFileInfo(index).isSymLink() ? RepoTree::linkProblem() : QString();
    if (const std::optional<qsizetype> packages =
            error.isNull() ? PackageIndex::write(index, root, folders, error) : std::nullopt)
        report.done(QStringLiteral("wrote ") + index + QStringLiteral(": ") +
                    counted(*packages, "package"));
    else
        report.failed(QStringLiteral("could not write ") + index + QStringLiteral(": ") + error);
    return report;
}
