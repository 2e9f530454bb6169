// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/placeholderReparsed.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Decides whether a placeholder, a "%" followed by a digit, ends up in text that a further shell
// parses. Reader walks the template with one shared position: list() splits it into words and
// simple commands, calls itself for "( ... )" and "$( ... )", and hands each finished command to
// judge() with the commands piped into it. judge() looks past assignments, keywords and wrappers
// for the program, and found is set when a shell, su or eval would parse a placeholder. A script
// whose "$1" stands for a placeholder is read again by a new Reader through placeholderReparsed().
struct Word {
    QString text;        // with the quotes taken away
    bool literal = true; // nothing in it that the shell expands
    bool placeholder = false;
};

// One command as judge() sees it. Its flag covers more than words: a redirection's target or a "(
// ... )" with a placeholder sets it too.
struct SimpleCommand {
    std::vector<Word> words;  // the redirections' targets left out
    bool placeholder = false; // in a word or a redirection
};

// QChar::isDigit() would also take the digits of other scripts; descriptors and placeholders are
// matched with 0 to 9 alone.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// What precedes the first "=" must be a shell variable name: "LANG=C" passes, "1a=b" and "a-b=c"
// do not.
bool isAssignment(const Word& word)
{
    const int equals = int(word.text.indexOf(QLatin1Char('=')));
    // Covers a missing "=" (-1) and an empty name (0), and so keeps at(0) off an empty word.
    if (equals <= 0 || isAsciiDigit(word.text.at(0)))
        return false;
    for (int i = 0; i < equals; ++i) {
        const QChar c = word.text.at(i);
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'))))
            return false;
    }
    return true;
}

// "/bin/sh" gives "sh". A word the shell expands, such as "$SHELL", gives an empty name, which
// matches none of the names looked for here.
QString programName(const Word& word)
{
    return word.literal ? word.text.section(QLatin1Char('/'), -1) : QString();
}

bool isShell(const QString& name)
{
    static const QSet<QString> shells{QStringLiteral("sh"),   QStringLiteral("dash"),
                                      QStringLiteral("bash"), QStringLiteral("ash"),
                                      QStringLiteral("hush"), QStringLiteral("ksh"),
                                      QStringLiteral("mksh"), QStringLiteral("zsh")};
    return shells.contains(name);
}

// Commands that start the command after their options; for each, the
// options that take a value of their own.
const QHash<QString, QStringList>& wrappers()
{
    static const QHash<QString, QStringList> table{
        {QStringLiteral("exec"), {QStringLiteral("-a")}},
        {QStringLiteral("env"), {QStringLiteral("-u"), QStringLiteral("-C")}},
        {QStringLiteral("nice"), {QStringLiteral("-n")}},
        {QStringLiteral("busybox"), {}}};
    return table;
}

// Reads the template once, command by command, as /bin/sh splits it, and
// judges each simple command when it ends. A quote that does not close
// (isUsableTemplate refuses that anyway) runs to the end.
class Reader {
public:
    explicit Reader(const QString& text) : templ(text) {}

    bool reparsed()
    {
        // A ")" that closes nothing ends no more than the command before it.
        for (; at < templ.size(); ++at)
            list({});
        return found;
    }

private:
    // Commands up to the end or to the ")" that closes the caller's "(";
    // whether a placeholder stands anywhere in them. input: the commands
    // whose output the list reads on its standard input (a "( ... )" or a
    // "$( ... )" in a pipeline reads what the pipeline's earlier commands
    // write), as does each "{ ...; }" group's list in turn.
    bool list(const std::vector<SimpleCommand>& input)
    {
        bool placeholder = false;
        // The commands whose output may reach the next one; a nested list starts with those of its
        // caller.
        std::vector<SimpleCommand> pipeline = input;
        std::vector<std::vector<SimpleCommand>> groups;
        SimpleCommand command;
        Word word;
        bool inWord = false;
        bool redirection = false;
        const auto endWord = [&] {
            // Taken before a redirection's target is dropped: "cat <%1" marks its command although
            // its words hold only "cat".
            command.placeholder = command.placeholder || word.placeholder;
            if (inWord && !redirection)
                command.words.push_back(word);
            // A blank after ">" ends no word, so the flag waits for the target: in "> log sh",
            // "log" is dropped and "sh" kept.
            redirection = redirection && !inWord;
            word = Word();
            inWord = false;
        };
        // The order matters: the command is judged, and a "{" saves the pipeline, before the
        // command joins it, so that neither counts the command as its own input.
        const auto endCommand = [&] {
            endWord();
            judge(command, pipeline);
            placeholder = placeholder || command.placeholder;
            const QString first = command.words.empty() ? QString() : programName(command.words[0]);
            // In "echo %1 | { read x; sh; }" the "{" saves the pipeline holding "echo %1"; the ";"
            // brings it back, so sh is judged as reading it too.
            if (first == QLatin1String("{"))
                groups.push_back(pipeline);
            else if (first == QLatin1String("}") && !groups.empty())
                groups.pop_back();
            pipeline.push_back(command);
            command = SimpleCommand();
        };
        for (; at < templ.size(); ++at) {
            const QChar c = templ.at(at);
            const QChar next = at + 1 < templ.size() ? templ.at(at + 1) : QChar();
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                endWord();
            } else if (c == QLatin1Char(')')) {
                endCommand();
                // The position stays on the ")", and the caller's own loop steps over it.
                return placeholder;
            } else if (c == QLatin1Char('|') && next != QLatin1Char('|')) {
                endCommand();
            } else if (QStringLiteral("\n;&|").contains(c)) {
                endCommand();
                // These separators end the pipeline: the next command reads what the enclosing
                // group or list reads. A doubled character, as in "&&", is one separator.
                pipeline = groups.empty() ? input : groups.back();
                if (next == c)
                    ++at;
            } else if (c == QLatin1Char('(')) {
                endWord();
                ++at;
                // list() has to stand first: behind a true flag, "||" would skip the call and
                // leave the parenthesis unread. With the flag set, "(echo %1) | sh" is found like
                // "echo %1 | sh".
                command.placeholder = list(pipeline) || command.placeholder;
            } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
                // "2>file": the digits name a descriptor, not an argument.
                if (inWord && word.literal && !word.placeholder &&
                    std::all_of(word.text.cbegin(), word.text.cend(), isAsciiDigit))
                    inWord = false;
                endWord();
                while (at + 1 < templ.size() && QStringLiteral("<>&|").contains(templ.at(at + 1)))
                    ++at;
                redirection = true;
            } else if (c == QLatin1Char('#') && !inWord) {
                // Stops before the newline, which the loop must still see to end the command.
                while (at + 1 < templ.size() && templ.at(at + 1) != QLatin1Char('\n'))
                    ++at;
            } else {
                // Set even if the piece adds no text: '' is an empty argument and must keep its
                // place among the words.
                inWord = true;
                wordPart(word, pipeline);
            }
        }
        endCommand();
        return placeholder;
    }

    // One quoted or unquoted piece of a word, at "at"; "at" is left on its
    // last character.
    void wordPart(Word& word, const std::vector<SimpleCommand>& pipeline)
    {
        const QChar c = templ.at(at);
        if (c == QLatin1Char('\'')) {
            int end = int(templ.indexOf(QLatin1Char('\''), at + 1));
            if (end < 0)
                end = int(templ.size());
            word.text += templ.mid(at + 1, end - at - 1);
            // The word stays literal, since the first shell expands nothing in single quotes;
            // judgeShell() relies on that to read a script's "$1".
            placeholderIn(word, templ.mid(at + 1, end - at - 1));
            at = end;
        } else if (c == QLatin1Char('"')) {
            for (++at; at < templ.size() && templ.at(at) != QLatin1Char('"'); ++at) {
                // Within double quotes a backslash escapes only these characters; before another
                // one it is kept as text.
                if (templ.at(at) == QLatin1Char('\\') && at + 1 < templ.size() &&
                    QStringLiteral("$`\"\\\n").contains(templ.at(at + 1)))
                    word.text += templ.at(++at);
                else
                    expansionOrCharacter(word, pipeline);
            }
        } else if (c == QLatin1Char('\\')) {
            if (at + 1 < templ.size())
                word.text += templ.at(++at);
        } else {
            expansionOrCharacter(word, pipeline);
        }
    }

    void expansionOrCharacter(Word& word, const std::vector<SimpleCommand>& pipeline)
    {
        const QChar c = templ.at(at);
        const QChar next = at + 1 < templ.size() ? templ.at(at + 1) : QChar();
        if (c == QLatin1Char('$') && next == QLatin1Char('(')) {
            at += 2;
            // The inner commands' output becomes part of this word, so their placeholder counts as
            // the word's. Its text is unknown, hence not literal.
            word.placeholder = list(pipeline) || word.placeholder;
            word.literal = false;
        } else if (c == QLatin1Char('$') &&
                   (next == QLatin1Char('{') || next == QLatin1Char('\''))) {
            const QChar close = next == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char('\'');
            for (at += 2; at < templ.size() && templ.at(at) != close; ++at)
                if (templ.at(at) == QLatin1Char('\\'))
                    ++at;
            word.literal = false;
        } else if (c == QLatin1Char('`')) {
            at = int(templ.indexOf(QLatin1Char('`'), at + 1));
            word.literal = false;
        } else {
            word.text += c;
            word.literal = word.literal && c != QLatin1Char('$');
            if (c == QLatin1Char('%') && isAsciiDigit(next))
                word.placeholder = true;
        }
        // An unclosed backquote gives -1, from which the loop in list() would start over at 0; the
        // end of the template stops it.
        if (at < 0)
            at = int(templ.size());
    }

    static void placeholderIn(Word& word, const QString& text)
    {
        for (int i = 0; i + 1 < text.size(); ++i)
            if (text.at(i) == QLatin1Char('%') && isAsciiDigit(text.at(i + 1)))
                word.placeholder = true;
    }

    void judge(const SimpleCommand& command, const std::vector<SimpleCommand>& upstream)
    {
        const std::vector<Word>& words = command.words;
        const size_t count = words.size();
        size_t k = 0;
        static const QSet<QString> reserved{
            QStringLiteral("{"),    QStringLiteral("!"),     QStringLiteral("if"),
            QStringLiteral("then"), QStringLiteral("else"),  QStringLiteral("elif"),
            QStringLiteral("do"),   QStringLiteral("while"), QStringLiteral("until")};
        // Keywords and assignments may precede the program: "if LANG=C sh" is judged as "sh".
        while (k < count && (isAssignment(words[k]) || reserved.contains(programName(words[k]))))
            ++k;
        QString name;
        while (k < count && wrappers().contains(name = programName(words[k]))) {
            const QStringList& valued = wrappers().value(name);
            // For "env -u HOME A=b sh", "-u" takes "HOME" along and "A=b" is passed over, which
            // leaves k on "sh". The outer loop then allows a further wrapper there.
            for (++k; k < count && (words[k].text.startsWith(QLatin1Char('-')) ||
                                    (name == QLatin1String("env") && isAssignment(words[k])));
                 ++k)
                if (valued.contains(words[k].text))
                    ++k;
        }
        // An option that lacks its value can leave k one past count.
        if (k >= count)
            return;
        name = programName(words[k]);
        if (isShell(name))
            judgeShell(words, k + 1, upstream);
        else if (name == QLatin1String("su"))
            judgeSu(words, k + 1);
        else if (name == QLatin1String("eval"))
            for (++k; k < count; ++k)
                found = found || words[k].placeholder;
    }

    // Walks the options from k to the first operand: with "-c" that is the command string,
    // otherwise a script file, whose arguments stay data.
    void judgeShell(const std::vector<Word>& words, size_t k,
                    const std::vector<SimpleCommand>& upstream)
    {
        bool command = false;
        bool standardInput = false;
        for (; k < words.size(); ++k) {
            const QString& option = words[k].text;
            if (option == QLatin1String("--")) {
                ++k;
                break;
            }
            const bool sign =
                option.startsWith(QLatin1Char('-')) || option.startsWith(QLatin1Char('+'));
            if (!sign || option.size() < 2)
                break;
            if (option.startsWith(QLatin1String("--")))
                continue;
            // Letters may be bundled, as in "-ec". The command string is the first operand, not
            // the word after "-c", so "sh -c -e 'echo %1'" is read correctly.
            command = command || option.contains(QLatin1Char('c'));
            standardInput = standardInput || option.contains(QLatin1Char('s'));
            // "-o errexit" takes a value, which must not pass for the operand.
            if (option.mid(1) == QLatin1String("o") || option.mid(1) == QLatin1String("O"))
                ++k;
        }
        if (command && k < words.size())
            found =
                found || words[k].placeholder || (words[k].literal && positionalReparsed(words, k));
        else if (standardInput || k >= words.size())
            for (const SimpleCommand& before : upstream)
                found = found || before.placeholder;
    }

    // The script's "$1" and the like stand for the words after it (its $0
    // first): their values stay data unless the script hands them on to a
    // shell, which the script itself tells, read with them as placeholders.
    static bool positionalReparsed(const std::vector<Word>& words, size_t script)
    {
        static const QRegularExpression positional(
            QStringLiteral("\\$(?:\\{([0-9@*])\\}|([0-9@*]))"));
        const auto holds = [&](const QString& which) {
            if (which == QLatin1String("@") || which == QLatin1String("*"))
                return std::any_of(words.begin() + qMin(script + 2, words.size()), words.end(),
                                   [](const Word& word) { return word.placeholder; });
            // In "sh -c 'eval "$1"' name %1" the script is word 2, so "$1" is word 2 + 1 + 1 = 4,
            // the "%1"; the script is then read as 'eval "%1"' and found.
            const size_t position = script + 1 + size_t(which.toInt());
            return position < words.size() && words[position].placeholder;
        };
        const QString& text = words[script].text;
        QString read;
        qsizetype last = 0;
        for (auto it = positional.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            read += text.mid(last, match.capturedStart() - last);
            read += holds(match.captured(1) + match.captured(2)) ? QStringLiteral("%1")
                                                                 : match.captured();
            last = match.capturedEnd();
        }
        read += text.mid(last);
        // With nothing replaced no placeholder reaches the script, and it need not be read.
        return read != text && placeholderReparsed(read);
    }

    // Looks at every argument, since "-c" may follow the user, as in "su root -c %1"; the command
    // may also be attached, as in "--command=%1".
    void judgeSu(const std::vector<Word>& words, size_t k)
    {
        for (; k < words.size(); ++k) {
            const QString& argument = words[k].text;
            if (argument == QLatin1String("-c") || argument == QLatin1String("--command"))
                found = found || (k + 1 < words.size() && words[k + 1].placeholder);
            else if (argument.startsWith(QLatin1String("--command=")) ||
                     (argument.startsWith(QLatin1String("-c")) &&
                      !argument.startsWith(QLatin1String("--"))))
                found = found || words[k].placeholder;
        }
    }

    // Not a copy: the template must outlive the Reader.
    const QString& templ;
    // Shared by all the reading methods; each leaves it on the last character it took, for the
    // calling loop to step over.
    int at = 0;
    // Once true it stays true.
    bool found = false;
};

} // namespace

bool placeholderReparsed(const QString& templ)
{
    return Reader(templ).reparsed();
}
