// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoIndexer.h"

#include "format/gzipFile.h"
#include "format/serverLayout.h"
#include "repo/packageIndex.h"
#include "repo/repoTree.h"

#include <QFile>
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
        const QString listing = RepoTree::filePath(root, ServerLayout::listingFile(folder.path));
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
    QString error;
    if (const std::optional<qsizetype> packages = PackageIndex::write(index, root, folders, error))
        report.done(QStringLiteral("wrote ") + index + QStringLiteral(": ") +
                    counted(*packages, "package"));
    else
        report.failed(QStringLiteral("could not write ") + index + QStringLiteral(": ") + error);
    writePacked(index, RepoTree::filePath(root, QLatin1Char('/') + ServerLayout::packedIndexName()),
                report);
    return report;
}

void RepoIndexer::writePacked(const QString& index, const QString& packed, RepoReport& report)
{
    QFile plain(index);
    const QByteArray data =
        plain.open(QIODevice::ReadOnly) ? GzipFile::pack(plain.readAll()) : QByteArray();
    QSaveFile file(packed);
    if (data.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() ||
        !file.commit()) {
        report.failed(QStringLiteral("could not write ") + packed);
        return;
    }
    report.done(QStringLiteral("wrote ") + packed + QStringLiteral(": ") +
                counted(data.size(), "byte"));
}
