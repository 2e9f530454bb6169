// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/packageChecker.h"

#include "format/fileHash.h"
#include "format/listing.h"
#include "format/packageInfo.h"
#include "format/serverLayout.h"
#include "repo/nameCheck.h"
#include "repo/pngCheck.h"
#include "repo/repoReport.h"
#include "repo/repoTree.h"
#include "repo/textLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <functional>

// Checks one package directory and writes what it finds to the RepoReport it was given, as a
// problem or as a warning. check() reads the information file, judges each line by itself and also
// feeds it to one PackageInfo that gathers the values of the whole file. Those values then go to
// checkPackageFile(), for the file on disk, and to checkScreenshots(), for the pictures. The
// gathered values carry no line numbers here, so lastLine() parses the kept lines again, one at a
// time, to find the line a message should name.
static const QSize screen(240, 320);
// What mends a page's sha256= or bytes= line.
static const QString hashesFix = QStringLiteral(" (bundor-repo add-hashes writes it anew)");

// A fresh parser with no language takes every line the program takes in
// some language: "info." with any language's name counts as a key.
static PackageInfo parsedAlone(const QString& line)
{
    PackageInfo probe{QString()};
    probe.addLine(line);
    return probe;
}

static bool taken(const QString& line)
{
    return PackageInfo(QString()).addLine(line);
}

// Undoes a mistake and asks the parser whether it would take the result, so no list of keys is
// kept here. A line with both a blank and the wrong case is reported for its case, since that test
// works on the text after the blanks.
static QString whyIgnored(const QString& line)
{
    int start = 0;
    while (start < line.size() && line.at(start).isSpace())
        ++start;
    const QString rest = line.mid(start);
    if (start > 0 && taken(rest))
        return QStringLiteral("a blank before the key");
    // Only the leading run of letters, digits and dots changes case, so the value stays as
    // written: for "SHA256=Ab" the lines tried are "sha256=Ab" and "SHA256=Ab".
    int end = 0;
    while (end < rest.size() &&
           (rest.at(end).isLetterOrNumber() || rest.at(end) == QLatin1Char('.')))
        ++end;
    const QString key = rest.left(end);
    if (end > 0 && (taken(key.toLower() + rest.mid(end)) || taken(key.toUpper() + rest.mid(end))))
        return QStringLiteral("the key in the wrong case");
    return QStringLiteral("unknown key");
}

// The number of the last line that gives a value (later lines replace
// earlier ones), 0 when none does.
static int lastLine(const QStringList& lines, const std::function<bool(const PackageInfo&)>& gives)
{
    for (qsizetype i = lines.size(); i-- > 0;)
        if (gives(parsedAlone(lines.at(i))))
            return int(i) + 1;
    return 0;
}

// The bytes a size text such as "12 Kb", "1.5 Mb" or "300 bytes" stands
// for, and its unit; none for text in another shape.
static std::optional<std::pair<double, double>> statedSize(const QString& text)
{
    // A sign, or text after the unit, does not match. A comma counts as the decimal sign: "1,5 Mb"
    // gives 1.5 * 1048576 = 1572864.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*(\\d+(?:[.,]\\d+)?)\\s*([a-z]*)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    static const QList<std::pair<QStringList, double>> units{
        {{QString(), QStringLiteral("b"), QStringLiteral("byte"), QStringLiteral("bytes")}, 1},
        {{QStringLiteral("k"), QStringLiteral("kb"), QStringLiteral("kib")}, 1024},
        {{QStringLiteral("m"), QStringLiteral("mb"), QStringLiteral("mib")}, 1024 * 1024}};
    const QString unit = match.captured(2).toLower();
    for (const auto& [names, bytes] : units)
        if (names.contains(unit))
            return std::pair{
                match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() * bytes,
                bytes};
    return std::nullopt;
}

// Far: under half or over twice the file's size, beyond the rounding of the text's unit.
static bool isFarFrom(const QString& text, qint64 size)
{
    // The unit is the slack on both sides. For a file of 10240 bytes, "4 Kb" is 4096, not below
    // 5120 - 1024 = 4096, and passes, while "3 Kb" is far; upwards "21 Kb" passes at 20480 + 1024
    // = 21504 and "22 Kb" does not.
    const auto stated = statedSize(text);
    return stated && (stated->first < double(size) / 2 - stated->second ||
                      stated->first > double(size) * 2 + stated->second);
}

void PackageChecker::check(const QString& dir)
{
    const QString infoFile = dir + QLatin1Char('/') + ServerLayout::infoName();
    const QList<QByteArray> raw = TextLines::read(infoFile);
    QStringList lines;
    PackageInfo info{QString()};
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const int number = int(i) + 1;
        // Decoded as the program decodes it: up to a NUL, bad bytes replaced.
        const QString line = QString::fromUtf8(raw.at(i).constData());
        // Lines with problems are kept too, so that an index in lines plus one stays the line
        // number in the file.
        lines.append(line);
        if (!TextLines::isUtf8(raw.at(i)))
            log.add(infoFile, number, QStringLiteral("not UTF-8 text"));
        if (TextLines::endsWithBlank(raw.at(i)))
            log.add(infoFile, number, QStringLiteral("trailing blank"));
        // info gathers state, so a line it turns down is reported only if a fresh parser turns it
        // down as well.
        if (!info.addLine(line) && !line.trimmed().isEmpty() && !taken(line))
            log.add(infoFile, number, QStringLiteral("line ignored: ") + whyIgnored(line));
        const PackageInfo alone = parsedAlone(line);
        if (alone.keyOf(line) == PackageInfo::Key::Bytes && !alone.packageBytes())
            log.add(infoFile, number,
                    QStringLiteral("bytes is not a size in bytes: Bundor ignores it"));
        if (alone.keyOf(line) == PackageInfo::Key::Languages &&
            alone.languagesValue().value_or(QString()).trimmed().isEmpty())
            log.addWarning(infoFile, number,
                           QStringLiteral("lng is empty: the page shows \"Languages\" with none"));
    }
    // Runs after the loop because a later line may replace the file name, hash or size of an
    // earlier one.
    checkPackageFile(dir, infoFile, info, lines);
    const int count = info.screenshotCount();
    const int countLine = count == 0 ? 0 : lastLine(lines, [count](const PackageInfo& p) {
        return p.screenshotCount() == count;
    });
    checkScreenshots(dir, infoFile, count, countLine);
}

// The name is judged before the disk is touched, and each return guards the steps after it: the
// hash and the sizes are compared only for an existing file that is reached without a link or a
// "..".
void PackageChecker::checkPackageFile(const QString& dir, const QString& infoFile,
                                      const PackageInfo& info, const QStringList& lines)
{
    const QString file = info.packageFile();
    if (file.isEmpty()) {
        log.add(infoFile, QStringLiteral("names no package file (no \"E2\" line)"));
        return;
    }
    const int line =
        lastLine(lines, [&file](const PackageInfo& p) { return p.packageFile() == file; });
    for (const QString& problem : {nameProblem(file), siteClash(file, false)})
        if (!problem.isNull())
            log.add(infoFile, line, problem);
    const QString signedName = signedClash(file);
    if (!signedName.isNull())
        log.addWarning(infoFile, line, signedName);
    if (hasDotDotComponent(file))
        return;
    if (file.contains(QLatin1Char('/')))
        log.add(infoFile, line,
                QStringLiteral("package file \"%1\" lies in a subfolder, which older Bundor "
                               "releases do not make in their cache, so their download fails")
                    .arg(file));
    const QString path = dir + QLatin1Char('/') + file;
    // Must come before isFile(), which follows links and would accept a link to a file.
    const QString link = RepoTree::linkOnPath(dir, file);
    if (!link.isNull()) {
        log.add(infoFile, line,
                QStringLiteral("package file \"%1\": %2 is ").arg(file, link) +
                    RepoTree::linkProblem());
        return;
    }
    if (!QFileInfo(path).isFile()) {
        log.add(infoFile, line, QStringLiteral("package file \"%1\" is missing").arg(file));
        return;
    }
    const std::optional<QString> hash = info.packageHash();
    if (hash && !hashMatches(path, *hash))
        log.add(infoFile,
                lastLine(lines, [](const PackageInfo& p) { return bool(p.packageHash()); }),
                QStringLiteral("sha256 does not match \"%1\"").arg(file) + hashesFix);
    // The size text may be rounded, so only a gross mismatch counts, and only as a warning. The
    // bytes value below is exact, so a difference of one byte is a problem.
    const qint64 size = QFileInfo(path).size();
    if (info.sizeValue() && isFarFrom(*info.sizeValue(), size))
        log.addWarning(infoFile,
                       lastLine(lines, [](const PackageInfo& p) { return bool(p.sizeValue()); }),
                       QStringLiteral("size \"%1\" is far from the size of \"%2\" (%3 bytes)")
                           .arg(info.sizeValue()->trimmed(), file, QString::number(size)));
    const std::optional<qint64> bytes = info.packageBytes();
    if (bytes && *bytes != size)
        log.add(infoFile,
                lastLine(lines, [](const PackageInfo& p) { return bool(p.packageBytes()); }),
                QStringLiteral("bytes=%1 does not match \"%2\" (%3 bytes)")
                        .arg(QString::number(*bytes), file, QString::number(size)) +
                    hashesFix);
}

void PackageChecker::checkScreenshots(const QString& dir, const QString& infoFile, int count,
                                      int line)
{
    // A negative count does not end the check: no number from 0 up is below it, so a PNG that is
    // not a link is reported as not shown, and the last missingUpTo() finds no gap.
    if (count < 0)
        log.add(infoFile, line, QStringLiteral("the screenshot count %1 is negative").arg(count));
    const QString shots =
        dir + QLatin1Char('/') + ServerLayout::screenshotsName() + QLatin1Char('/');
    // The program shows screens/0.png to screens/<count - 1>.png, nothing else.
    QMap<int, QString> shown;
    const QString link = RepoTree::linkOnPath(dir, ServerLayout::screenshotsName());
    if (!link.isNull()) {
        log.add(link, RepoTree::linkProblem());
        return;
    }
    // The name filter ignores case, so "0.PNG" comes through too and is turned down by the
    // comparison of names below. A missing directory gives an empty list, and the counted pictures
    // are then reported missing.
    for (const QString& name : QDir(shots).entryList({QStringLiteral("*.png")}, QDir::Files)) {
        // A link is not put in shown, so one whose number lies within the count is reported here
        // and again as missing.
        if (QFileInfo(shots + name).isSymLink()) {
            log.add(shots + name, RepoTree::linkProblem());
            continue;
        }
        bool number = false;
        // Turning the number back into a name rejects other spellings of it: "01.png" reads as 1,
        // but "1.png" is not the name found.
        const int k = name.chopped(4).toInt(&number);
        if (number && k >= 0 && k < count && QString::number(k) + QStringLiteral(".png") == name)
            shown.insert(k, name);
        else
            log.add(infoFile, line,
                    QStringLiteral("screens/%1 is not shown (the count is %2)")
                        .arg(name, QString::number(count)));
    }
    // The lowest number not yet accounted for. With a count of 6 and only 0.png and 3.png shown,
    // the calls with 0, 3 and 6 report nothing, then 1 to 2, then 4 to 5, and next goes 1, 4, 7.
    int next = 0;
    const auto missingUpTo = [&](int end) {
        if (end - next == 1)
            log.add(
                infoFile, line,
                QStringLiteral("screens/%1.png is missing (the count is %2)").arg(next).arg(count));
        else if (end > next)
            log.add(infoFile, line,
                    QStringLiteral("screens/%1.png to screens/%2.png are missing (the count is %3)")
                        .arg(next)
                        .arg(end - 1)
                        .arg(count));
        next = end + 1;
    };
    // QMap runs through its keys in rising order, which missingUpTo() relies on; sorted by name,
    // "10.png" would come before "2.png".
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        missingUpTo(it.key());
        QFile file(shots + it.value());
        // A file that cannot be opened is checked as empty data, which has no PNG signature, and
        // so counts as not decoding.
        const PngCheck png(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        if (!png.problem().isNull())
            log.add(file.fileName(), QStringLiteral("does not decode: ") + png.problem());
        else if (png.size().width() > screen.width() || png.size().height() > screen.height())
            // The viewer shows such a one's top-left part: a doubt, not a fault.
            log.addWarning(file.fileName(), 0,
                           QStringLiteral("%1×%2 is larger than the screen (%3×%4): the phone "
                                          "shows its top-left part")
                               .arg(png.size().width())
                               .arg(png.size().height())
                               .arg(screen.width())
                               .arg(screen.height()));
    }
    missingUpTo(count);
}
