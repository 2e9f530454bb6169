// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/indexCheck.h"

#include "format/fieldLine.h"
#include "format/indexDiff.h"
#include "format/serverLayout.h"
#include "format/sha256.h"
#include "repo/packageIndex.h"
#include "repo/repoReport.h"
#include "repo/textLines.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// Compares the index file of a tree with the lines PackageIndex gives for it and logs packages,
// versions and descriptions that do not match. The expected lines go into a hash keyed by package
// path; the file's lines are looked up there one by one, and the packages not met on the way are
// reported last. Then checkDiff tests whether the diff beside the index leads to the index's
// present bytes. The enum gives each field's position in a split line, so its order has to match
// the order of the fields in the file.
enum Field { FolderField, NameField, VersionField, DescriptionField, FieldCount };

// "games/chess", as the user finds the package in the tree.
QString packagePath(const QStringList& fields)
{
    // A package at the root has an empty folder field and goes by its name alone, without a
    // leading slash.
    return fields.at(FolderField).isEmpty()
               ? fields.at(NameField)
               : fields.at(FolderField) + QLatin1Char('/') + fields.at(NameField);
}

QString fix()
{
    return QStringLiteral(" (bundor-repo index writes it anew)");
}

} // namespace

void IndexCheck::check(const QString& root, const QList<RepoTree::Folder>& folders, RepoReport& log)
{
    const QString path = RepoTree::filePath(root, QLatin1Char('/') + ServerLayout::indexName());
    // This also skips checkDiff, so a diff without an index goes unreported.
    if (!QFileInfo(path).isFile())
        return;
    QHash<QString, QStringList> expected;
    // The hash has no order of its own; this list keeps the one of PackageIndex for the reports of
    // left out packages.
    QStringList order;
    for (const QString& line : PackageIndex::lines(root, folders)) {
        const QStringList fields = splitFields(line).value_or(QStringList());
        order.append(packagePath(fields));
        expected.insert(order.last(), fields);
    }
    QSet<QString> seen;
    const QList<QByteArray> lines = TextLines::read(path);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i) + 1;
        const std::optional<QStringList> fields = splitFields(QString::fromUtf8(lines.at(i)));
        // The size has to be tested before packagePath and the comparisons below index into the
        // fields.
        if (!fields || fields->size() != FieldCount) {
            log.add(path, number, QStringLiteral("not a line of four fields") + fix());
            continue;
        }
        const QString package = packagePath(*fields);
        // Marked before the comparison, so that a package with a wrong version is not reported as
        // left out too.
        seen.insert(package);
        const auto found = expected.constFind(package);
        // A line gets one report at most: when the version differs, the description is not
        // compared.
        if (found == expected.cend())
            log.add(path, number,
                    QStringLiteral("package \"%1\" is not in the tree").arg(package) + fix());
        else if (found->at(VersionField) != fields->at(VersionField))
            log.add(path, number,
                    QStringLiteral("version \"%1\" of \"%2\", its i.nfo says \"%3\"")
                            .arg(fields->at(VersionField), package, found->at(VersionField)) +
                        fix());
        else if (found->at(DescriptionField) != fields->at(DescriptionField))
            log.add(path, number,
                    QStringLiteral("the description of \"%1\" is not its i.nfo's").arg(package) +
                        fix());
    }
    for (const QString& package : std::as_const(order))
        if (!seen.contains(package))
            log.add(path, QStringLiteral("leaves out package \"%1\"").arg(package) + fix());
    checkDiff(root, path, log);
}

void IndexCheck::checkDiff(const QString& root, const QString& index, RepoReport& log)
{
    const QString path = RepoTree::filePath(root, QLatin1Char('/') + ServerLayout::indexDiffName());
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    // One byte above the limit is read, so that an overlong file arrives as too long and not cut
    // to exactly MaxBytes.
    const IndexDiff diff = IndexDiff::parse(file.read(IndexDiff::MaxBytes + 1));
    QFile plain(index);
    // An index that cannot be opened counts as empty here. The sizes are compared first, which
    // spares the hash when they differ already.
    const QByteArray now = plain.open(QIODevice::ReadOnly) ? plain.readAll() : QByteArray();
    // A phone applies it only when what comes out is the index beside it.
    if (!diff.isValid())
        log.add(path, QStringLiteral("not a diff of the index") + fix());
    else if (diff.result().size != now.size() || diff.result().sha256 != Sha256::of({now}).toHex())
        log.add(path, QStringLiteral("does not lead to the E2.idx beside it") + fix());
}
