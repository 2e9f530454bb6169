// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/hashWriter.h"

#include "format/fileHash.h"
#include "format/lineEnd.h"
#include "format/listing.h"
#include "format/packageInfo.h"
#include "format/serverLayout.h"
#include "format/wholeFile.h"
#include "repo/repoTree.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

// Goes through the packages of a tree and brings the hash and size lines of each information file
// up to date. For each package it reads the lines, learns the package file's name from them,
// hashes that file and puts the result back among the untouched lines. A package that fails is
// reported and the next one follows. The information file is saved as the last step, so an earlier
// failure leaves it unchanged.
static QString text(const QByteArray& line)
{
    // Going through constData() ends the text at the first NUL byte, while the raw line keeps what
    // follows.
    return QString::fromUtf8(withoutLineEnd(line).constData());
}

// Writes the lines into the information file infoFile of package directory
// dir, leaving the other lines as they are, and reports it; a file that
// holds them already is left alone ("kept").
static void addHash(const QString& dir, const QString& infoFile, RepoReport& report)
{
    const auto fail = [&](const QString& why) {
        report.failed(infoFile + QStringLiteral(": ") + why);
    };
    if (QFileInfo(infoFile).isSymLink())
        return fail(RepoTree::linkProblem());
    QFile file(infoFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read it"));
    QList<QByteArray> lines;
    QByteArray original;
    PackageInfo info{QString()};
    while (!file.atEnd()) {
        lines.append(file.readLine());
        original += lines.last();
        info.addLine(text(lines.last()));
    }
    const QString name = info.packageFile();
    if (name.isEmpty() || hasDotDotComponent(name))
        return fail(QStringLiteral("names no package file that Bundor would fetch"));
    const QString path = dir + QLatin1Char('/') + name;
    const QString link = RepoTree::linkOnPath(dir, name);
    if (!link.isNull())
        return fail(QStringLiteral("the package file %1 is ").arg(link) + RepoTree::linkProblem());
    const QString hash = fileSha256(path);
    if (hash.isNull())
        return fail(QStringLiteral("cannot read the package file \"%1\"").arg(name));

    // Each new line takes the place (and line end) of the first old line of
    // its key; later old ones are dropped, and one without an old line is
    // appended.
    struct NewLine {
        PackageInfo::Key key;
        QByteArray text;
        bool placed = false;
    };
    NewLine newLines[] = {
        {PackageInfo::Key::Hash, "sha256=" + hash.toLatin1()},
        {PackageInfo::Key::Bytes, "bytes=" + QByteArray::number(QFileInfo(path).size())}};
    // A fresh parser: the key of each line as it stands alone.
    const PackageInfo probe{QString()};
    QByteArray written;
    for (const QByteArray& line : std::as_const(lines)) {
        const PackageInfo::Key key = probe.keyOf(text(line));
        NewLine* const replacing = std::find_if(std::begin(newLines), std::end(newLines),
                                                [key](const NewLine& n) { return n.key == key; });
        if (replacing == std::end(newLines)) {
            written += line;
        } else if (!replacing->placed) {
            written += replacing->text + line.mid(withoutLineEnd(line).size());
            replacing->placed = true;
        }
    }
    for (const NewLine& newLine : newLines) {
        if (newLine.placed)
            continue;
        if (!written.isEmpty() && !written.endsWith('\n'))
            written += '\n';
        written += newLine.text + '\n';
    }
    if (written == original) {
        report.done(QStringLiteral("kept ") + infoFile + QStringLiteral(": up to date"));
        return;
    }
    QString error;
    if (!WholeFile::write(infoFile, written, error))
        return fail(QStringLiteral("cannot write it: %1").arg(error));
    report.done(QStringLiteral("wrote ") + infoFile);
}

RepoReport HashWriter::addHashes(const QString& root)
{
    RepoReport report;
    for (const RepoTree::Folder& folder : RepoTree::folders(root)) {
        // Linked directories are only warned about: their packages get no new lines.
        for (const QString& link : folder.links)
            report.warn(link + QStringLiteral(": left out, ") + RepoTree::linkProblem());
        for (const QString& package : folder.packages) {
            // For a package right in the root the folder path is empty, so the path handed on
            // starts with "/".
            const QString dir = RepoTree::filePath(root, folder.path + QLatin1Char('/') + package);
            addHash(dir, dir + QLatin1Char('/') + ServerLayout::infoName(), report);
        }
    }
    return report;
}
