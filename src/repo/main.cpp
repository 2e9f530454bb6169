// SPDX-License-Identifier: GPL-2.0-or-later
// bundor-repo: builds and checks a package server's tree for Bundor.
#include "hashWriter.h"
#include "repoChecker.h"
#include "repoIndexer.h"
#include "signCommands.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (SignCommands::handles(command))
        return SignCommands::run(command, args, out, err);
    const bool force =
        command == QLatin1String("index") && args.removeAll(QStringLiteral("--force"));
    const QStringList commands = {QStringLiteral("index"), QStringLiteral("check"),
                                  QStringLiteral("add-hashes")};
    if (!commands.contains(command) || args.size() != 1 ||
        args.first().startsWith(QLatin1Char('-'))) {
        err << "usage: bundor-repo index [--force] DIR\n"
               "       bundor-repo check DIR\n"
               "       bundor-repo add-hashes DIR\n"
            << SignCommands::usage();
        return 2;
    }
    const QString dir = args.first();
    if (!QFileInfo(dir).isDir()) {
        err << "bundor-repo: " << dir << " is not a directory\n";
        return 2;
    }
    if (command == QLatin1String("index"))
        return RepoIndexer::index(dir, force, out, err) ? 0 : 1;
    if (command == QLatin1String("add-hashes"))
        return HashWriter::addHashes(dir, out, err) ? 0 : 1;
    const QStringList problems = RepoChecker::check(dir);
    for (const QString& problem : problems)
        out << problem << '\n';
    return problems.isEmpty() ? 0 : 1;
}
