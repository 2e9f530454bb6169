// SPDX-License-Identifier: GPL-2.0-or-later
// bundor-repo: builds and checks a package server's tree for Bundor.
#include "repo/commandOptions.h"
#include "repo/hashWriter.h"
#include "repo/repoChecker.h"
#include "repo/repoIndexer.h"
#include "repo/repoReport.h"
#include "repo/signCommands.h"
#include "repo/siteWriter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

using Valued = CommandOptions::Valued;

// A command takes one argument, a directory (DIR) or a name, and the options
// it names; each reports as a RepoReport, whose lines and exit status main
// prints.
struct Command {
    const char* name;
    const char* argument;
    QStringList flags;
    QList<Valued> valued;
    RepoReport (*run)(const QString& argument, const CommandOptions& options);
};

const Command commands[] = {
    {"index",
     "DIR",
     {QStringLiteral("--force")},
     {},
     [](const QString& dir, const CommandOptions& options) {
         return RepoIndexer::index(dir, options.has(QStringLiteral("--force")));
     }},
    {"check",
     "DIR",
     {},
     {},
     [](const QString& dir, const CommandOptions&) { return RepoChecker::check(dir); }},
    {"add-hashes",
     "DIR",
     {},
     {},
     [](const QString& dir, const CommandOptions&) { return HashWriter::addHashes(dir); }},
    {"html",
     "DIR",
     {},
     {{QStringLiteral("--url"), QStringLiteral("URL"), Valued::Optional}},
     [](const QString& dir, const CommandOptions& options) {
         return SiteWriter::write(dir, options.value(QStringLiteral("--url")));
     }},
    {"keygen", "NAME", {QStringLiteral("--no-password")}, {}, SignCommands::keygen},
    {"sign",
     "DIR",
     {QStringLiteral("--force"), QStringLiteral("--rename")},
     {{QStringLiteral("--key"), QStringLiteral("FILE"), Valued::Required},
      {QStringLiteral("--days"), QStringLiteral("N"), Valued::Optional},
      {QStringLiteral("--name"), QStringLiteral("NAME"), Valued::Optional},
      {QStringLiteral("--mirror"), QStringLiteral("URL"), Valued::Repeated},
      {QStringLiteral("--next-key"), QStringLiteral("FILE.pub"), Valued::Repeated}},
     SignCommands::sign},
    {"refresh",
     "DIR",
     {},
     {{QStringLiteral("--key"), QStringLiteral("FILE"), Valued::Required},
      {QStringLiteral("--days"), QStringLiteral("N"), Valued::Optional}},
     SignCommands::refresh},
    {"verify",
     "DIR",
     {QStringLiteral("--verbose")},
     {{QStringLiteral("--pub"), QStringLiteral("FILE"), Valued::Required}},
     SignCommands::verify},
};

QString usage()
{
    QString text;
    for (const Command& command : commands)
        text +=
            (text.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       ")) +
            QStringLiteral("bundor-repo ") + QLatin1String(command.name) + QLatin1Char(' ') +
            CommandOptions::usage(command.flags, QLatin1String(command.argument), command.valued) +
            QLatin1Char('\n');
    return text;
}

const Command* commandNamed(const QString& name)
{
    for (const Command& command : commands)
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

// The command's report, or its arguments refused.
RepoReport run(const Command* command, QStringList args)
{
    RepoReport refused;
    const auto options =
        command ? CommandOptions::take(args, command->flags, command->valued) : std::nullopt;
    if (!options || args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        refused.refused();
        return refused;
    }
    const QString argument = args.first();
    if (QLatin1String(command->argument) == QLatin1String("DIR") && !QFileInfo(argument).isDir()) {
        refused.refused(QStringLiteral("bundor-repo: ") + argument +
                        QStringLiteral(" is not a directory"));
        return refused;
    }
    return command->run(argument, *options);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << usage();
        return 0;
    }
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    const int status = run(commandNamed(name), args).print(out, err);
    if (status == 2)
        err << usage();
    return status;
}
