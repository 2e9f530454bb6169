// SPDX-License-Identifier: GPL-2.0-or-later
#include "hashWriter.h"

#include "fileHash.h"
#include "lineEnd.h"
#include "listing.h"
#include "packageInfo.h"
#include "repoTree.h"
#include "serverLayout.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

static QString text(const QByteArray& line)
{
    return QString::fromUtf8(withoutLineEnd(line).constData());
}

// Writes the line into the information file infoFile of package directory
// dir, leaving the other lines as they are. Empty when written, else why not.
static QString addHash(const QString& dir, const QString& infoFile)
{
    QFile file(infoFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read it");
    QList<QByteArray> lines;
    PackageInfo info{QString()};
    while (!file.atEnd()) {
        lines.append(file.readLine());
        info.addLine(text(lines.last()));
    }
    const QString name = info.packageFile();
    if (name.isEmpty() || hasDotDotComponent(name))
        return QStringLiteral("names no package file that Bundor would fetch");
    const QString hash = fileSha256(dir + QLatin1Char('/') + name);
    if (hash.isNull())
        return QStringLiteral("cannot read the package file \"%1\"").arg(name);

    const QByteArray hashLine = "sha256=" + hash.toLatin1();
    QByteArray written;
    bool placed = false;
    for (const QByteArray& line : std::as_const(lines)) {
        PackageInfo probe{QString()};
        probe.addLine(text(line));
        if (!probe.packageHash()) {
            written += line;
        } else if (!placed) {
            // The old line's place and line end.
            written += hashLine + line.mid(withoutLineEnd(line).size());
            placed = true;
        }
    }
    if (!placed) {
        if (!written.isEmpty() && !written.endsWith('\n'))
            written += '\n';
        written += hashLine + '\n';
    }
    QSaveFile out(infoFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(written) != written.size() || !out.commit())
        return QStringLiteral("cannot write it: %1").arg(out.errorString());
    return QString();
}

bool HashWriter::addHashes(const QString& root, QTextStream& out, QTextStream& err)
{
    bool all = true;
    for (const RepoTree::Folder& folder : RepoTree::folders(root)) {
        for (const QString& package : folder.packages) {
            const QString dir = RepoTree::filePath(root, folder.path + QLatin1Char('/') + package);
            const QString infoFile = dir + QLatin1Char('/') + ServerLayout::infoName();
            const QString failure = addHash(dir, infoFile);
            if (failure.isEmpty()) {
                out << "wrote " << infoFile << '\n';
            } else {
                err << infoFile << ": " << failure << '\n';
                all = false;
            }
        }
    }
    return all;
}
