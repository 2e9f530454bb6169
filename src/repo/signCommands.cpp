// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/signCommands.h"

#include "format/serverLayout.h"
#include "format/wholeFile.h"
#include "repo/commandOptions.h"
#include "repo/passphrase.h"
#include "repo/repoChecker.h"
#include "repo/repoRefresher.h"
#include "repo/repoSigner.h"
#include "repo/repoTree.h"
#include "repo/repoVerifier.h"
#include "sign/pinStore.h"
#include "sign/publicKey.h"
#include "sign/secretKey.h"
#include "sign/sumFile.h"

#include <QDir>
#include <QFileInfo>

// Turns the command line's options into calls that make keys, sign, refresh and verify a tree, and
// gathers what went wrong or was done in one report per command. Options and key files are looked
// at before the tree is touched, so a mistyped option costs no long walk. The helpers put their
// own message in the report and return an empty or invalid value, and the commands then just
// return the report. Signing asks for the passphrase last, after the tree has been checked, while
// refreshing unlocks its key straight away.
static constexpr int maxDays = 36500;

// Writes data to path with the given permissions, and turns a failure into a report line. It makes
// no test of its own for an existing file: keygen does that for both names first.
static bool writeNew(const QString& path, const QByteArray& data, QFile::Permissions permissions,
                     RepoReport& report)
{
    QString error;
    if (WholeFile::write(path, data, error, permissions))
        return true;
    report.failed(path + QStringLiteral(": cannot write it: ") + error);
    return false;
}

RepoReport SignCommands::keygen(const QString& name, const CommandOptions& options)
{
    RepoReport report;
    const QString pubPath = name + QStringLiteral(".pub");
    const QString keyPath = name + QStringLiteral(".key");
    // Both names are tested before anything is asked or written, so half of an existing pair is
    // enough to stop, and nobody types a passphrase in vain.
    for (const QString& path : {pubPath, keyPath})
        if (QFileInfo::exists(path)) {
            report.failed(path + QStringLiteral(": exists already; keygen never replaces a key"));
            return report;
        }
    QByteArray passphrase;
    if (!options.has(QStringLiteral("--no-password"))) {
        const auto first = Passphrase::read(QStringLiteral("Passphrase"));
        // Typed twice on a terminal, to catch a typo; piped in, one line.
        const auto again =
            Passphrase::isTyped() ? Passphrase::read(QStringLiteral("Passphrase again")) : first;
        // first and again are optionals: a second reading that fails differs from a first that
        // succeeded, so it is refused here too. An empty passphrase is refused so that an
        // unprotected key comes only from --no-password.
        if (!first || first->isEmpty() || first != again) {
            report.failed(QStringLiteral(
                "bundor-repo: the passphrases are empty or differ (--no-password for none)"));
            return report;
        }
        passphrase = *first;
    }
    const SecretKey key = SecretKey::generate();
    // With --no-password the passphrase is still empty here. An empty text counts as failure
    // below, so no empty key file is written.
    const QByteArray keyText = key.toText(passphrase);
    if (!key.isValid() || keyText.isEmpty()) {
        report.failed(QStringLiteral("bundor-repo: cannot make a key"));
        return report;
    }
    // The secret key goes first, readable by its owner alone. If that fails, || skips the second
    // write, and no public key is left without its secret half.
    if (!writeNew(keyPath, keyText, QFile::ReadOwner | QFile::WriteOwner, report) ||
        !writeNew(pubPath, key.publicKey().toText(),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther,
                  report))
        return report;
    report.done(QStringLiteral("wrote %1 (keep it secret) and %2: key %3")
                    .arg(keyPath, pubPath, key.publicKey().keyIdText()));
    return report;
}

// path with its ".pub" or ".key" ending replaced by ending, as keygen names the pair.
static QString pairedName(const QString& path, const QString& ending)
{
    // "repo.pub" loses its last 4 characters and becomes "repo.key" for the ending ".key". A path
    // with neither ending gives no base to build on, so the hint reads "NAME.key".
    const QString base =
        path.endsWith(QLatin1String(".pub")) || path.endsWith(QLatin1String(".key"))
            ? path.chopped(4)
            : QStringLiteral("NAME");
    return base + ending;
}

// The secret key at path, still locked; invalid, reported, when it is none.
static SecretKey secretKeyAt(const QString& path, RepoReport& report)
{
    // The file is tried as a public key only once it has failed as a secret one, just to give the
    // more helpful message. A locked key counts as valid here; callers that need it open must call
    // unlock.
    const SecretKey key = SecretKey::read(path);
    if (!key.isValid() && PublicKey::read(path).isValid())
        report.failed(path + QStringLiteral(": a public key; sign takes the secret key, ") +
                      pairedName(path, QStringLiteral(".key")));
    else if (!key.isValid())
        report.failed(path + QStringLiteral(": ") + key.errorString());
    return key;
}

// key, read from path, unlocked; false, reported, when that fails.
static bool unlock(SecretKey& key, const QString& path, RepoReport& report)
{
    // An unprotected key needs no passphrase, so nothing is asked and a script can run unattended.
    if (!key.isLocked())
        return true;
    const auto passphrase = Passphrase::read(QStringLiteral("Passphrase for ") + path);
    if (passphrase && key.unlock(*passphrase))
        return true;
    // Tells a passphrase that could not be read from one the key did not accept.
    report.failed(path + QStringLiteral(": ") +
                  (passphrase ? key.errorString() : QStringLiteral("no passphrase")));
    return false;
}

// The secret key at path, unlocked; invalid, reported, when that fails.
static SecretKey unlockedKey(const QString& path, RepoReport& report)
{
    SecretKey key = secretKeyAt(path, report);
    // && keeps unlock from running on an invalid key, whose problem is already reported. The empty
    // SecretKey stands for either failure, so callers need to test only isValid().
    return key.isValid() && unlock(key, path, report) ? key : SecretKey();
}

// The public keys at paths, for the root to name; false, reported, when one is none.
static bool readNextKeys(const QStringList& paths, QList<PublicKey>& keys, RepoReport& report)
{
    // Counted before any file is read, as the root's header has room for only so many.
    if (paths.size() > SumHeader::MaxNextKeys) {
        report.refused(
            QStringLiteral("bundor-repo: at most %1 --next-key").arg(SumHeader::MaxNextKeys));
        return false;
    }
    for (const QString& path : paths) {
        const PublicKey key = PublicKey::read(path);
        if (!key.isValid()) {
            report.refused(path + QStringLiteral(": ") + key.errorString());
            return false;
        }
        // Keys read before a bad one stay in the list; the caller gives up its options on false,
        // so they are not used.
        keys.append(key);
    }
    return true;
}

// --days, from 1 to maxDays; none, reported, when it is not that.
static std::optional<int> daysGiven(const CommandOptions& given, RepoReport& report)
{
    bool number = false;
    // Without --days the signer's own default goes through the same conversion and range test.
    // "0", "36501" and "ten" are all refused; the last leaves number false.
    const int days =
        given.value(QStringLiteral("--days"), QString::number(RepoSigner::Options().days))
            .toInt(&number);
    if (number && days >= 1 && days <= maxDays)
        return days;
    report.refused(
        QStringLiteral("bundor-repo: --days takes a number of days from 1 to %1").arg(maxDays));
    return std::nullopt;
}

// The repository the root names: the one the E2.root it replaces names
// unless --name renames it (with --rename: every pinned phone refuses the
// new one), the directory's name for a first root; none, reported, when
// that cannot be.
static std::optional<QString> repositoryName(const QString& dir, const CommandOptions& given,
                                             RepoReport& report)
{
    const QString rootPath = RepoTree::filePath(dir, ServerLayout::rootFile());
    const SumFile current = RepoSigner::readRoot(rootPath).first;
    // Empty when there is no readable root or it has no header, which makes this a first signing
    // for the tests below.
    const QString currentName =
        current.isValid() && current.header() ? current.header()->repository : QString();
    const QString named = given.value(QStringLiteral("--name"));
    // Only a real change of name is stopped: with "games" in the current root, --name "games"
    // passes, and --name "arcade" needs --rename. A first root can take any name that passes the
    // test further down.
    if (!named.isEmpty() && !currentName.isEmpty() && named != currentName &&
        !given.has(QStringLiteral("--rename"))) {
        report.failed(QStringLiteral("bundor-repo: %1 names the repository \"%2\"; signed as "
                                     "\"%3\", it is refused by every phone that entered the "
                                     "server signed (\"Server signature changed\") until its user "
                                     "forgets the server key (--rename signs it so)")
                          .arg(rootPath, currentName, named));
        return std::nullopt;
    }
    // absolutePath is taken first so that "." gives the directory's real name. For "/" no name is
    // left, and the test below asks for --name.
    const QString name = !named.isEmpty()         ? named
                         : !currentName.isEmpty() ? currentName
                                                  : QFileInfo(QDir(dir).absolutePath()).fileName();
    if (name.isEmpty() || name.contains(QLatin1Char('\n'))) {
        report.refused(
            QStringLiteral("bundor-repo: the repository needs a name on one line (--name NAME)"));
        return std::nullopt;
    }
    return name;
}

// The signer's options from the command's, or the reason they are refused.
static std::optional<RepoSigner::Options>
signerOptions(const QString& dir, const CommandOptions& given, RepoReport& report)
{
    RepoSigner::Options options;
    // The options that can be judged by themselves come first; repositoryName, which reads the
    // current root from the tree, comes last.
    const std::optional<int> days = daysGiven(given, report);
    if (!days)
        return std::nullopt;
    options.days = *days;
    options.mirrors = given.values(QStringLiteral("--mirror"));
    // Changed in place, through the reference: the slash is added before the test, so the form
    // tested is the form that gets signed.
    for (QString& mirror : options.mirrors) {
        if (!mirror.endsWith(QLatin1Char('/')))
            mirror += QLatin1Char('/');
        if (!SumFile::isMirrorUrl(mirror)) {
            report.refused(
                QStringLiteral("bundor-repo: ") + mirror +
                QStringLiteral(
                    " is no mirror URL (http://, https:// or ftp://, a host of letters, digits, "
                    "\".\" and \"-\", and a path of letters, digits, \"-._~/\" and %-escapes)"));
            return std::nullopt;
        }
    }
    // The root holds them all, but a phone tries no more than a pin records.
    if (options.mirrors.size() > PinStore::MaxMirrors)
        report.warn(QStringLiteral("bundor-repo: %1 mirrors given; a phone uses the first %2, "
                                   "the rest are never tried")
                        .arg(options.mirrors.size())
                        .arg(PinStore::MaxMirrors));
    if (!readNextKeys(given.values(QStringLiteral("--next-key")), options.nextKeys, report))
        return std::nullopt;
    const std::optional<QString> repository = repositoryName(dir, given, report);
    if (!repository)
        return std::nullopt;
    options.repository = *repository;
    return options;
}

RepoReport SignCommands::sign(const QString& dir, const CommandOptions& given)
{
    RepoReport report;
    // Settled before the key and the tree are read, so a bad option ends the command with nothing
    // written.
    const std::optional<RepoSigner::Options> options = signerOptions(dir, given, report);
    if (!options)
        return report;
    // The key file is looked at before the tree is walked: the wrong half of
    // the pair is told at once.
    const QString keyPath = given.value(QStringLiteral("--key"));
    SecretKey key = secretKeyAt(keyPath, report);
    if (!key.isValid())
        return report;
    // The check's findings join the report, and the next test judges the report as a whole. Its
    // lines stay in the report when --force goes on.
    report.append(RepoChecker::check(dir));
    if (!report.isClean() && !given.has(QStringLiteral("--force"))) {
        report.failed(QStringLiteral(
            "bundor-repo: not signing a tree with problems (--force signs it anyway)"));
        return report;
    }
    report.overlook();
    // The passphrase is asked only now, when the tree has passed or --force was given, so nobody
    // types it for a tree that won't be signed.
    if (unlock(key, keyPath, report))
        report.append(RepoSigner::sign(dir, key, *options));
    return report;
}

RepoReport SignCommands::refresh(const QString& dir, const CommandOptions& given)
{
    RepoReport report;
    const std::optional<int> days = daysGiven(given, report);
    if (!days)
        return report;
    // Unlike sign, this takes the key unlocked at once, since no check of the tree stands between
    // reading the key and using it here.
    const SecretKey key = unlockedKey(given.value(QStringLiteral("--key")), report);
    if (key.isValid())
        report.append(RepoRefresher::refresh(dir, key, *days));
    return report;
}

RepoReport SignCommands::verify(const QString& dir, const CommandOptions& options)
{
    RepoReport report;
    const QString pubPath = options.value(QStringLiteral("--pub"));
    const PublicKey key = PublicKey::read(pubPath);
    // Tried only after the file failed as a public key, to name the mix-up and the file that was
    // probably meant.
    if (!key.isValid() && SecretKey::read(pubPath).isValid()) {
        report.failed(pubPath + QStringLiteral(": a secret key; verify takes the public key, ") +
                      pairedName(pubPath, QStringLiteral(".pub")));
        return report;
    }
    if (!key.isValid()) {
        report.refused(pubPath + QStringLiteral(": ") + key.errorString());
        return report;
    }
    report.append(RepoVerifier::verify(dir, key, options.has(QStringLiteral("--verbose"))));
    // The closing line is added only to a clean report, so it never follows a problem.
    if (report.isClean())
        report.done(dir + QStringLiteral(": verified with key ") + key.keyIdText());
    return report;
}
