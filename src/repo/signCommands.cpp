// SPDX-License-Identifier: GPL-2.0-or-later
#include "signCommands.h"

#include "passphrase.h"
#include "publicKey.h"
#include "repoChecker.h"
#include "repoReport.h"
#include "repoSigner.h"
#include "repoVerifier.h"
#include "secretKey.h"
#include "sumFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

static constexpr int maxDays = 36500;

bool SignCommands::handles(const QString& command)
{
    return command == QLatin1String("keygen") || command == QLatin1String("sign") ||
           command == QLatin1String("verify");
}

const char* SignCommands::usage()
{
    return "       bundor-repo keygen [--no-password] NAME\n"
           "       bundor-repo sign [--force] DIR --key FILE [--days N] [--name NAME] "
           "[--mirror URL]...\n"
           "       bundor-repo verify DIR --pub FILE\n";
}

// Takes every "option VALUE" pair out of args; false when an option lacks its value.
static bool takeValues(QStringList& args, const QString& option, QStringList* values)
{
    for (qsizetype i = args.indexOf(option); i >= 0; i = args.indexOf(option)) {
        if (i + 1 >= args.size())
            return false;
        values->append(args.at(i + 1));
        args.remove(i, 2);
    }
    return true;
}

// The one value of option, value left as it is without one; false when it
// is missing (and required), doubled or has no value.
static bool takeValue(QStringList& args, const QString& option, QString* value, bool required)
{
    QStringList values;
    if (!takeValues(args, option, &values) || values.size() > 1 || (required && values.isEmpty()))
        return false;
    if (!values.isEmpty())
        *value = values.first();
    return true;
}

// The single argument left, which must be a directory; false, reported, else.
static bool treeArgument(const QStringList& args, QString* dir, QTextStream& err)
{
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-')))
        return false;
    *dir = args.first();
    if (QFileInfo(*dir).isDir())
        return true;
    err << "bundor-repo: " << *dir << " is not a directory\n";
    return false;
}

int SignCommands::run(const QString& command, QStringList args, QTextStream& out, QTextStream& err)
{
    const int status = command == QLatin1String("keygen") ? keygen(args, out, err)
                       : command == QLatin1String("sign") ? sign(args, out, err)
                                                          : verify(args, out, err);
    if (status == 2)
        err << "usage: " << QString::fromLatin1(usage()).trimmed() << '\n';
    return status;
}

static bool writeNew(const QString& path, const QByteArray& data, QFile::Permissions permissions,
                     QTextStream& err)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(permissions) &&
        file.write(data) == data.size() && file.commit())
        return true;
    err << path << ": cannot write it: " << file.errorString() << '\n';
    return false;
}

int SignCommands::keygen(QStringList args, QTextStream& out, QTextStream& err)
{
    const bool unprotected = args.removeAll(QStringLiteral("--no-password")) > 0;
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-')))
        return 2;
    const QString pubPath = args.first() + QStringLiteral(".pub");
    const QString keyPath = args.first() + QStringLiteral(".key");
    for (const QString& path : {pubPath, keyPath})
        if (QFileInfo::exists(path)) {
            err << path << ": exists already; keygen never replaces a key\n";
            return 1;
        }
    QByteArray passphrase;
    if (!unprotected) {
        const auto first = Passphrase::read(QStringLiteral("Passphrase"), err);
        const auto again = Passphrase::read(QStringLiteral("Passphrase again"), err);
        if (!first || first->isEmpty() || first != again) {
            err << "bundor-repo: the passphrases are empty or differ (--no-password for none)\n";
            return 1;
        }
        passphrase = *first;
    }
    const SecretKey key = SecretKey::generate();
    const QByteArray keyText = key.toText(passphrase);
    if (!key.isValid() || keyText.isEmpty()) {
        err << "bundor-repo: cannot make a key\n";
        return 1;
    }
    if (!writeNew(keyPath, keyText, QFile::ReadOwner | QFile::WriteOwner, err) ||
        !writeNew(pubPath, key.publicKey().toText(),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, err))
        return 1;
    out << "wrote " << keyPath << " (keep it secret) and " << pubPath << ": key "
        << key.publicKey().keyIdText() << '\n';
    return 0;
}

// The secret key at path, unlocked; invalid, reported, when that fails.
static SecretKey unlockedKey(const QString& path, QTextStream& err)
{
    SecretKey key = SecretKey::read(path);
    if (!key.isValid()) {
        err << path << ": " << key.errorString() << '\n';
        return SecretKey();
    }
    if (!key.isLocked())
        return key;
    const auto passphrase = Passphrase::read(QStringLiteral("Passphrase for ") + path, err);
    if (!passphrase || !key.unlock(*passphrase)) {
        err << path << ": " << (passphrase ? key.errorString() : QStringLiteral("no passphrase"))
            << '\n';
        return SecretKey();
    }
    return key;
}

int SignCommands::sign(QStringList args, QTextStream& out, QTextStream& err)
{
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    QString keyPath;
    QString days = QString::number(RepoSigner::Options().days);
    RepoSigner::Options options;
    if (!takeValue(args, QStringLiteral("--key"), &keyPath, true) ||
        !takeValue(args, QStringLiteral("--days"), &days, false) ||
        !takeValue(args, QStringLiteral("--name"), &options.repository, false) ||
        !takeValues(args, QStringLiteral("--mirror"), &options.mirrors))
        return 2;
    QString dir;
    if (!treeArgument(args, &dir, err))
        return 2;
    bool number = false;
    options.days = days.toInt(&number);
    if (!number || options.days < 1 || options.days > maxDays) {
        err << "bundor-repo: --days takes a number of days from 1 to " << maxDays << '\n';
        return 2;
    }
    for (QString& mirror : options.mirrors) {
        if (!mirror.endsWith(QLatin1Char('/')))
            mirror += QLatin1Char('/');
        if (!SumFile::isMirrorUrl(mirror)) {
            err << "bundor-repo: " << mirror
                << " is no mirror URL (http://, https:// or ftp://, without blanks)\n";
            return 2;
        }
    }
    if (options.repository.isEmpty())
        options.repository = QFileInfo(QDir(dir).absolutePath()).fileName();
    if (options.repository.isEmpty() || options.repository.contains(QLatin1Char('\n'))) {
        err << "bundor-repo: the repository needs a name on one line (--name NAME)\n";
        return 2;
    }
    const RepoReport problems = RepoChecker::check(dir);
    problems.print(out, err);
    if (!problems.isClean() && !force) {
        err << "bundor-repo: not signing a tree with problems (--force signs it anyway)\n";
        return 1;
    }
    const SecretKey key = unlockedKey(keyPath, err);
    if (!key.isValid())
        return 1;
    return RepoSigner::sign(dir, key, options, out, err) ? 0 : 1;
}

int SignCommands::verify(QStringList args, QTextStream& out, QTextStream& err)
{
    QString pubPath;
    QString dir;
    if (!takeValue(args, QStringLiteral("--pub"), &pubPath, true) || !treeArgument(args, &dir, err))
        return 2;
    const PublicKey key = PublicKey::read(pubPath);
    if (!key.isValid()) {
        err << pubPath << ": " << key.errorString() << '\n';
        return 2;
    }
    const QStringList problems = RepoVerifier::verify(dir, key);
    for (const QString& problem : problems)
        out << problem << '\n';
    if (problems.isEmpty())
        out << dir << ": verified with key " << key.keyIdText() << '\n';
    return problems.isEmpty() ? 0 : 1;
}
