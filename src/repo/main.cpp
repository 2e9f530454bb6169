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

#include <algorithm>
#include <cstdio>

namespace {

using Valued = CommandOptions::Valued;

// An option without a value, and what it does.
struct Flag {
    // Written with its dashes, since the run functions ask options.has() for this same string.
    QString name;
    QString help;
};

// A command takes one argument, a directory (DIR) or a name, and the options
// it names; each reports as a RepoReport, whose lines and exit status main
// prints.
struct Command {
    const char* name;
    // More than a label for the help: run() requires an existing directory when this is "DIR", and
    // refusal() puts it into its messages.
    const char* argument;
    const char* summary;
    QList<Flag> flags;
    QList<Valued> valued;
    // A plain function pointer, so a lambda in the table must not capture anything. It is called
    // from run() after the arguments have passed refusal().
    RepoReport (*run)(const QString& argument, const CommandOptions& options);
};

// Shared by sign and refresh. It has to stand above the table, because objects of one source file
// are initialized from top to bottom and the table copies it.
const Valued secretKey{QStringLiteral("--key"), QStringLiteral("FILE"), Valued::Required,
                       QStringLiteral("the secret key, NAME.key of keygen")};
const Valued days{QStringLiteral("--days"), QStringLiteral("N"), Valued::Optional,
                  QStringLiteral("days the signature holds, 1 to 36500 (default 90)")};

// Lookup, option parsing, usage lines and help all read this table, so a new command needs just an
// entry here. The help lists the commands in this order.
const Command commands[] = {
    {"index",
     "DIR",
     "writes E2.list in DIR and every folder below it, and the index E2.idx, E2.idx.gz",
     {{QStringLiteral("--force"),
       QStringLiteral("writes every listing anew from the tree, sorted (no hand order kept)")}},
     {},
     [](const QString& dir, const CommandOptions& options) {
         // The string must match the flag's name above; the compiler cannot notice when the two
         // drift apart.
         return RepoIndexer::index(dir, options.has(QStringLiteral("--force")));
     }},
    {"check",
     "DIR",
     "reports what would go wrong on the phone, a line a problem",
     {},
     {},
     [](const QString& dir, const CommandOptions&) { return RepoChecker::check(dir); }},
    {"add-hashes",
     "DIR",
     "writes each package file's sha256= and bytes= into its i.nfo",
     {},
     {},
     [](const QString& dir, const CommandOptions&) { return HashWriter::addHashes(dir); }},
    {"html",
     "DIR",
     "writes the tree's web pages (index.html) for desktop browsers",
     {},
     {{QStringLiteral("--url"), QStringLiteral("URL"), Valued::Optional,
       QStringLiteral("the server's URL, for the line that adds it to server.ini")}},
     [](const QString& dir, const CommandOptions& options) {
         return SiteWriter::write(dir, options.value(QStringLiteral("--url")));
     }},
    {"keygen",
     "NAME",
     "makes a key pair: NAME.key (keep it secret) and NAME.pub (for the phones' keys/)",
     {{QStringLiteral("--no-password"),
       QStringLiteral("keeps the secret key without a passphrase")}},
     {},
     SignCommands::keygen},
    {"sign",
     "DIR",
     "checks DIR, then signs it: its pages and E2.root",
     {{QStringLiteral("--force"), QStringLiteral("signs a tree with problems all the same")},
      {QStringLiteral("--rename"),
       QStringLiteral("with --name, signs it under another name than its E2.root's")}},
     {secretKey,
      days,
      {QStringLiteral("--name"), QStringLiteral("NAME"), Valued::Optional,
       QStringLiteral("the repository's name (default: the name of DIR)")},
      {QStringLiteral("--mirror"), QStringLiteral("URL"), Valued::Repeated,
       QStringLiteral("a mirror that serves the same tree")},
      {QStringLiteral("--next-key"), QStringLiteral("FILE.pub"), Valued::Repeated,
       QStringLiteral("a public key the repository is handed to")}},
     SignCommands::sign},
    {"refresh",
     "DIR",
     "signs E2.root anew when nothing below it changed",
     {},
     {secretKey, days},
     SignCommands::refresh},
    {"verify",
     "DIR",
     "checks a signed tree as Bundor would",
     {{QStringLiteral("--verbose"), QStringLiteral("also prints each folder's signing overhead")}},
     {{QStringLiteral("--pub"), QStringLiteral("FILE"), Valued::Required,
       QStringLiteral("the public key, NAME.pub of keygen")}},
     SignCommands::verify},
};

const QString toolName = QStringLiteral("bundor-repo");

QStringList flagNames(const Command& command)
{
    QStringList names;
    for (const Flag& flag : command.flags)
        names.append(flag.name);
    return names;
}

// "bundor-repo sign [--force] DIR --key FILE ...".
QString commandUsage(const Command& command)
{
    return toolName + QLatin1Char(' ') + QLatin1String(command.name) + QLatin1Char(' ') +
           CommandOptions::usage(flagNames(command), QLatin1String(command.argument),
                                 command.valued);
}

// A line of the help: the word, padded to a column, and what it does.
QString helpLine(const QString& word, const QString& help)
{
    // Pads to 19 characters but does not cut a longer word, which pushes its help to the right
    // instead. "--next-key FILE.pub" has 10 + 1 + 8 = 19 and just fits.
    return QStringLiteral("  ") + word.leftJustified(19) + QLatin1Char(' ') + help +
           QLatin1Char('\n');
}

QString help()
{
    // While this is empty the first command is being written, which gets "usage: "; the later ones
    // get seven blanks, so that the commands line up.
    QString text;
    for (const Command& command : commands)
        text += (text.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       ")) +
                commandUsage(command) + QLatin1Char('\n');
    text += QStringLiteral("\nBuilds, checks and signs a package server's tree for Bundor.\n\n");
    for (const Command& command : commands)
        text += helpLine(QLatin1String(command.name), QLatin1String(command.summary));
    return text +
           helpLine(QStringLiteral("help [COMMAND]"),
                    QStringLiteral("this text, or COMMAND's options (also --help, -h)")) +
           helpLine(QStringLiteral("--version"), QStringLiteral("the version"));
}

QString commandHelp(const Command& command)
{
    // Flags come before the options with values, in the order of the command's entry.
    QString text = QStringLiteral("usage: ") + commandUsage(command) + QStringLiteral("\n\n") +
                   QLatin1String(command.summary) + QStringLiteral("\n\n");
    for (const Flag& flag : command.flags)
        text += helpLine(flag.name, flag.help);
    for (const Valued& option : command.valued)
        text += helpLine(option.name + QLatin1Char(' ') + option.valueName, option.help);
    return text;
}

// The result points into the table and stays valid while the program runs. The match is exact,
// with case; a name that no command has, the empty one included, gives null.
const Command* commandNamed(const QString& name)
{
    for (const Command& command : commands)
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

bool asksHelp(const QString& arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

// What is wrong with how command was asked, or empty: the options taken out of args.
QString refusal(const Command& command, QStringList& args, std::optional<CommandOptions>& options)
{
    QString why;
    // Takes the command's own options and their values out of args, so that the tests below see
    // just what is left over.
    options = CommandOptions::take(args, flagNames(command), command.valued, &why);
    if (!options)
        return why;
    const QString argument = QLatin1String(command.argument);
    // What still starts with a dash is no option of this command. Tested before the count, so that
    // "check --foo DIR" is told about "--foo" and not about a second argument. A directory whose
    // name starts with a dash can be given as "./-name".
    for (const QString& arg : std::as_const(args))
        if (arg.startsWith(QLatin1Char('-')))
            return QStringLiteral("unknown option ") + arg;
    if (args.isEmpty())
        return argument + QStringLiteral(" is missing");
    // With two or more left, the message names the first one too many.
    if (args.size() > 1)
        return QStringLiteral("one %1 only, not also %2").arg(argument, args.at(1));
    return QString();
}

// The command's report, or its arguments refused with what was wrong and its usage.
RepoReport run(const Command& command, QStringList args)
{
    RepoReport refused;
    std::optional<CommandOptions> options;
    // Shortens args, which is this function's own copy; the caller's list keeps its options.
    const QString why = refusal(command, args, options);
    const QString prefix = toolName + QLatin1Char(' ') + QLatin1String(command.name);
    if (!why.isEmpty()) {
        refused.refused(prefix + QStringLiteral(": ") + why);
        refused.refused(QStringLiteral("usage: ") + commandUsage(command));
        return refused;
    }
    // Exactly one argument is left once refusal() has returned an empty string.
    const QString argument = args.first();
    // Compares the text, not the pointers. The NAME of keygen skips this test, as it names files
    // to be made. The usage is not repeated here, since the command was asked in the right form.
    if (QLatin1String(command.argument) == QLatin1String("DIR") && !QFileInfo(argument).isDir()) {
        refused.refused(toolName + QStringLiteral(": ") + argument +
                        QStringLiteral(" is not a directory"));
        return refused;
    }
    return command.run(argument, *options);
}

} // namespace

// Sorts out the version, the help and unknown commands itself, in that order, and passes the rest
// to run(). Version and help texts go to the standard output with status 0, an unknown or absent
// command to the error stream with status 2; otherwise the status is what the report's print()
// returns.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    // Taken out of the list, so that args holds what follows the command. Without arguments it is
    // empty, which leads to "no command given" below.
    const QString first = args.isEmpty() ? QString() : args.takeFirst();
    if (first == QLatin1String("--version")) {
        out << toolName << ' ' << BUNDOR_VERSION << '\n';
        return 0;
    }
    const bool helpAsked = asksHelp(first) || first == QLatin1String("help");
    // "help sign" and "--help sign" look up "sign"; a bare "help" keeps "help" as the name, which
    // no command has.
    const QString name = helpAsked && !args.isEmpty() ? args.first() : first;
    const Command* command = commandNamed(name);
    // Has to come before the test for an unknown command, where a bare "help" would be refused.
    if (helpAsked && args.isEmpty()) {
        out << help();
        return 0;
    }
    // "help foo" ends here as well, with "foo" as the unknown command.
    if (!command) {
        err << toolName << ": "
            << (name.isEmpty() ? QStringLiteral("no command given")
                               : QStringLiteral("unknown command \"%1\"").arg(name))
            << " (" << toolName << " --help lists the commands)\n";
        return 2;
    }
    // Looks through the arguments before they are parsed, so "sign --help" prints the options
    // instead of complaining that DIR or the key is missing.
    if (helpAsked || std::any_of(args.cbegin(), args.cend(), asksHelp)) {
        out << commandHelp(*command);
        return 0;
    }
    return run(*command, args).print(out, err);
}
