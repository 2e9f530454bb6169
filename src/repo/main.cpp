// SPDX-License-Identifier: GPL-2.0-or-later
// bundor-repo: builds and checks a package server's tree for Bundor.
#include "hashWriter.h"
#include "repoChecker.h"
#include "repoIndexer.h"
#include "repoReport.h"
#include "signCommands.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// A command takes one directory and the options it names; each reports as
// a RepoReport, whose lines and exit status main prints.
struct Command {
    const char* name;
    QStringList options;
    RepoReport (*run)(const QString& dir, const QStringList& options);
};

const Command commands[] = {
    {"index",
     {QStringLiteral("--force")},
     [](const QString& dir, const QStringList& options) {
         return RepoIndexer::index(dir, options.contains(QLatin1String("--force")));
     }},
    {"check", {}, [](const QString& dir, const QStringList&) { return RepoChecker::check(dir); }},
    {"add-hashes",
     {},
     [](const QString& dir, const QStringList&) { return HashWriter::addHashes(dir); }},
};

QString usage()
{
    QString text;
    for (const Command& command : commands) {
        text += text.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       ");
        text += QStringLiteral("bundor-repo ") + QLatin1String(command.name);
        for (const QString& option : command.options)
            text += QStringLiteral(" [") + option + QLatin1Char(']');
        text += QStringLiteral(" DIR\n");
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    if (SignCommands::handles(name))
        return SignCommands::run(name, args, out, err);
    const Command* command = nullptr;
    for (const Command& c : commands)
        if (name == QLatin1String(c.name))
            command = &c;
    QStringList options;
    if (command)
        for (const QString& option : command->options)
            if (args.removeAll(option))
                options.append(option);
    if (!command || args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        err << usage() << SignCommands::usage();
        return 2;
    }
    const QString dir = args.first();
    if (!QFileInfo(dir).isDir()) {
        err << "bundor-repo: " << dir << " is not a directory\n";
        return 2;
    }
    return command->run(dir, options).print(out, err);
}
