// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoSigner.h"

#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "repo/repoTree.h"
#include "repo/repoWalk.h"
#include "sign/secretKey.h"
#include "sign/signature.h"
#include "sign/sumFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <algorithm>

// The file at path (relative to the server) and its name in its sum.
struct Listed {
    QString path;
    QString name;
};

static int depth(const QString& dir)
{
    // "" gives 0, "games" gives 1 and "games/chess" gives 2, so the root alone has depth 0.
    return dir.isEmpty() ? 0 : int(dir.count(QLatin1Char('/'))) + 1;
}

// Each directory that needs a sum, with what it lists: the files, then the
// sums of the directories below it, up to the root.
// The path from the root of a file at place, as a sum would name it.
static QString fromRoot(const ServerLayout::SumPlace& place)
{
    return place.dir.isEmpty() ? place.name : place.dir + QLatin1Char('/') + place.name;
}

// Files whose paths a sum cannot hold are left out and reported: the phone
// then refuses them as unlisted.
static QMap<QString, QList<Listed>> sumsFor(const QString& root, const QStringList& files,
                                            RepoReport& report)
{
    QMap<QString, QList<Listed>> sums;
    // Makes the root's entry even when no file is listed, so that sign() always reaches the root.
    sums[QString()];
    for (const QString& path : files) {
        const auto place = ServerLayout::sumPlace(path);
        // The whole path is tested, not just the name, so a control character in a directory's
        // name leaves out the files below it too.
        if (place && SumFile::isListableName(fromRoot(*place)))
            sums[place->dir].append({path, place->name});
        else
            report.warn(
                RepoTree::filePath(root, path) +
                QStringLiteral(": left out, a sum cannot hold its name (a control character)"));
    }
    // Starts from the directories that hold files and climbs. Each directory is taken once, so its
    // sum is listed once in the one above: with files only in "a/b", the sum of "a/b" adds "a",
    // and the sum of "a" then goes into the root's.
    QStringList pending = sums.keys();
    while (!pending.isEmpty()) {
        const QString dir = pending.takeLast();
        const QString sumPath = ServerLayout::sumFile(QLatin1Char('/') + dir);
        const auto place = ServerLayout::sumPlace(sumPath);
        // The root's sum is listed nowhere; its signature vouches for it instead.
        if (dir.isEmpty() || !place)
            continue;
        // Must come before the append below, since operator[] creates the entry and the new
        // directory would then never be queued.
        if (!sums.contains(place->dir))
            pending.append(place->dir);
        sums[place->dir].append({sumPath, place->name});
    }
    return sums;
}

static bool writeFile(const QString& path, const QByteArray& data, RepoReport& report)
{
    // A save through a link would write where it leads.
    if (QFileInfo(path).isSymLink()) {
        report.failed(path + QStringLiteral(": cannot write it: ") + RepoTree::linkProblem());
        return false;
    }
    // A short write or a failed commit leaves the file that was there untouched, because QSaveFile
    // replaces it only on commit.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    report.failed(path + QStringLiteral(": cannot write it: ") + file.errorString());
    return false;
}

// With an old serial of 1000, now = 900 gives 1001 and now = 2000 gives 2000. Without a valid old
// sum that has a header, it is simply now.
qint64 RepoSigner::nextSerial(const QString& rootSum, qint64 now)
{
    const SumFile old = SumFile::read(rootSum);
    return old.isValid() && old.header() ? std::max(now, old.header()->serial + 1) : now;
}

// Gathers the files, groups them by the sum that lists them, then writes the sums from the deepest
// up and signs the root last. The first file that cannot be read or written ends the run before
// the root's turn.
RepoReport RepoSigner::sign(const QString& root, const SecretKey& key, const Options& options)
{
    RepoReport report;
    QStringList links;
    const QStringList files = RepoWalk::files(root, &links);
    for (const QString& link : std::as_const(links))
        report.failed(link + QStringLiteral(": ") + RepoTree::linkProblem());
    // All links are reported before giving up, and nothing has been written at this point.
    if (!links.isEmpty()) {
        report.failed(QStringLiteral("bundor-repo: not signing a tree with symbolic links"));
        return report;
    }
    const QMap<QString, QList<Listed>> sums = sumsFor(root, files, report);
    QStringList dirs = sums.keys();
    // A sum is hashed into its parent's, so the deepest come first.
    std::stable_sort(dirs.begin(), dirs.end(),
                     [](const QString& a, const QString& b) { return depth(a) > depth(b); });
    // One instant serves the serial, the expiry and the signature's comment, so they agree with
    // each other.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray rootText;
    for (const QString& dir : std::as_const(dirs)) {
        SumFile sum;
        for (const Listed& listed : sums.value(dir)) {
            const QString file = RepoTree::filePath(root, listed.path);
            // For a sum from below, this hashes the file an earlier round of the loop has just
            // written; that is why a failed write must stop the loop.
            const QString hash = fileSha256(file);
            if (hash.isNull()) {
                report.failed(file + QStringLiteral(": cannot read it"));
                return report;
            }
            sum.addEntry({hash.toLatin1(), QFileInfo(file).size(), listed.name});
        }
        const QString path =
            RepoTree::filePath(root, ServerLayout::sumFile(QLatin1Char('/') + dir));
        // Only the root carries a header. The serial is read from the old root sum, which is still
        // in place here.
        if (dir.isEmpty())
            sum.setHeader({options.repository, nextSerial(path, now.toSecsSinceEpoch()),
                           now.addDays(options.days), options.mirrors, options.nextKeys});
        // The root is the only directory of depth 0 and so the last one; signing it ends the work.
        if (dir.isEmpty()) {
            writeSignedRoot(root, key, sum, now, report);
            return report;
        }
        if (!writeFile(path, sum.toText(), report))
            return report;
        report.done(
            QStringLiteral("wrote %1: %2 files").arg(path, QString::number(sum.entries().size())));
    }
    return report;
}

// Shared by sign() and RepoRefresher. The sum goes first and the signature second, and the report
// names each file only once it is written.
bool RepoSigner::writeSignedRoot(const QString& root, const SecretKey& key, const SumFile& sum,
                                 const QDateTime& now, RepoReport& report)
{
    const QString path = RepoTree::filePath(root, ServerLayout::sumFile(QString()));
    // Turned into bytes once, so that what is signed is exactly what was written.
    const QByteArray text = sum.toText();
    if (!writeFile(path, text, report))
        return false;
    report.done(
        QStringLiteral("wrote %1: %2 files").arg(path, QString::number(sum.entries().size())));
    const QByteArray comment = "timestamp:" + QByteArray::number(now.toSecsSinceEpoch()) +
                               "\tfile:" + ServerLayout::sumName().toUtf8() + "\thashed";
    const QString sigPath = RepoTree::filePath(root, ServerLayout::signatureFile());
    if (!writeFile(sigPath, Signature::create(key, text, comment).toText(), report))
        return false;
    report.done(
        QStringLiteral("wrote %1: signed by key %2").arg(sigPath, key.publicKey().keyIdText()));
    return true;
}
