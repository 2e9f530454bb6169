// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/commandTemplate.h"

#include <QSet>

#include <vector>

namespace {

// What the shell is inside of at a point of the template.
enum class Frame { Single, Double, Command, Backquote, Parameter, AnsiC };

// How a placeholder's value has to be written where it stands.
enum class Context { Bare, Single, Double, Unquotable };

using Put = QString (*)(const QString& value, Context context);

// QChar::isDigit() would also accept the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// One entry for each quote or expansion still open, the innermost last in the vector.
struct Open {
    Frame frame;
    int parentheses = 0; // of a "$(...)", nested ones not yet closed
};

// The whole stack is searched for frames that rule out quoting, because they still count further
// out: in "${x:-$(cat %1)}" the placeholder is unquotable although "$(" is innermost. Otherwise
// the innermost frame decides: in "\"$(cat %1)\"" it is bare, since "$(...)" starts its quoting
// afresh.
Context contextOf(const std::vector<Open>& open)
{
    for (const Open& o : open)
        if (o.frame == Frame::Backquote || o.frame == Frame::Parameter || o.frame == Frame::AnsiC)
            return Context::Unquotable;
    if (open.empty() || open.back().frame == Frame::Command)
        return Context::Bare;
    return open.back().frame == Frame::Single ? Context::Single : Context::Double;
}

// Where a "#" starts a comment and a word such as "case" begins.
bool isWordStart(const QString& templ, int i)
{
    return i == 0 || QStringLiteral(" \t\n;&|()<>").contains(templ.at(i - 1));
}

// Both ends must be bounded, so "case" is found in "(case x" but not in "lowercase" or "cases".
bool isWordAt(const QString& templ, int i, QLatin1String word)
{
    const int end = i + int(word.size());
    return isWordStart(templ, i) && QStringView(templ).mid(i).startsWith(word) &&
           (end == templ.size() || QStringLiteral(" \t\n;&|()<>").contains(templ.at(end)));
}

// templ with each placeholder that has a value replaced by put(value, its
// context), following /bin/sh's quoting in one pass. Nothing when the
// template is not usable (see isUsableTemplate).
std::optional<QString> substitute(const QString& templ, const QStringList& values, Put put)
{
    QString command;
    command.reserve(templ.size() + 64);
    std::vector<Open> open;
    const int size = int(templ.size());
    for (int i = 0; i < size; ++i) {
        const QChar c = templ.at(i);
        const QChar next = i + 1 < size ? templ.at(i + 1) : QChar();
        // This points into the vector, so it must not be read after a push or pop in the same turn
        // of the loop.
        const Frame* top = open.empty() ? nullptr : &open.back().frame;
        if (c == QLatin1Char('%') && isAsciiDigit(next)) {
            const Context context = contextOf(open);
            // Judged before the number is looked up, so "%0" or a placeholder without a value is
            // refused here too. isUsableTemplate(), which passes no values, depends on that.
            if (context == Context::Unquotable)
                return std::nullopt;
            int end = i + 1;
            int number = 0;
            // Takes as many digits as it can: "%12" is the twelfth value, not the first followed
            // by "2". Stopping once number reaches 100 keeps it below 1000, so a long run of
            // digits cannot overflow.
            while (end < size && isAsciiDigit(templ.at(end)) && number < 100)
                number = number * 10 + templ.at(end++).digitValue();
            if (number >= 1 && number <= values.size()) {
                command += put(values.at(number - 1), context);
                // The loop's own ++i then lands on the first character after the digits, and the
                // value just added is not scanned.
                i = end - 1;
                continue;
            }
        }
        // A placeholder without a value gets here as well; its "%" is copied now and its digits in
        // the next turns.
        command += c;
        // Nothing but the closing quote counts inside '...', not even a backslash, so this comes
        // before the escape handling below.
        if (top && *top == Frame::Single) {
            if (c == QLatin1Char('\''))
                open.pop_back();
            continue;
        }
        if (top && *top == Frame::AnsiC) {
            if (c == QLatin1Char('\\') && i + 1 < size)
                command += templ.at(++i);
            else if (c == QLatin1Char('\''))
                open.pop_back();
            continue;
        }
        if (c == QLatin1Char('\\')) {
            // The escaped character is taken as it is: "\%1" is no placeholder.
            if (i + 1 == size)
                return std::nullopt;
            command += templ.at(++i);
            continue;
        }
        // A backquote also opens inside "..." and "$(...)", so it is tested ahead of the double
        // quotes.
        if (c == QLatin1Char('`')) {
            if (top && *top == Frame::Backquote)
                open.pop_back();
            else
                open.push_back({Frame::Backquote});
            continue;
        }
        // What stands between backquotes is copied without following its quotes; an unescaped
        // backquote is what ends it.
        if (top && *top == Frame::Backquote)
            continue;
        if (c == QLatin1Char('$') && (next == QLatin1Char('(') || next == QLatin1Char('{'))) {
            open.push_back({next == QLatin1Char('(') ? Frame::Command : Frame::Parameter});
            command += templ.at(++i);
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (top && *top == Frame::Double)
                open.pop_back();
            else
                open.push_back({Frame::Double});
            continue;
        }
        // Inside "..." an apostrophe, "#" or "<<" is ordinary text and must not reach the tests
        // for bare words.
        if (top && *top == Frame::Double)
            continue;
        // Bare words, at the top or inside "$(...)" and "${...}". The shells
        // of phones read $'...' with escapes of its own.
        if (c == QLatin1Char('$') && next == QLatin1Char('\'')) {
            open.push_back({Frame::AnsiC});
            command += templ.at(++i);
        } else if (c == QLatin1Char('\'')) {
            open.push_back({Frame::Single});
        } else if (c == QLatin1Char('<') && next == QLatin1Char('<')) {
            // This refuses a shift such as "$((1<<2))" along with here-documents, as the two are
            // not told apart.
            return std::nullopt;
        } else if (top && *top == Frame::Parameter) {
            // Tested before "#", so that a "#" inside "${...}" does not swallow the closing brace
            // as a comment would.
            if (c == QLatin1Char('}'))
                open.pop_back();
        } else if (c == QLatin1Char('#') && isWordStart(templ, i)) {
            // The comment is copied unread up to its newline: the apostrophe in "# it's" opens no
            // quote, and a "%1" there stays as written.
            for (; i + 1 < size && templ.at(i + 1) != QLatin1Char('\n'); ++i)
                command += templ.at(i + 1);
        } else if (top && *top == Frame::Command) {
            // A case pattern's ")" would end "$(...)" here but not in the shell.
            if (isWordAt(templ, i, QLatin1String("case")))
                return std::nullopt;
            if (c == QLatin1Char('('))
                ++open.back().parentheses;
            else if (c == QLatin1Char(')') && open.back().parentheses-- == 0)
                open.pop_back();
        }
    }
    if (!open.empty())
        return std::nullopt;
    return command;
}

// Writes a value for the place it goes to. The default case serves Context::Bare, as substitute()
// returns before calling put for an unquotable place. It calls shellQuote(), which comes back here
// with Context::Single, so the two do not go round in circles.
QString quoted(const QString& value, Context context)
{
    switch (context) {
    case Context::Single: {
        QString text = value;
        // Closes the quote, adds an escaped apostrophe and opens the quote again: it's becomes
        // it'\''s.
        return text.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    }
    case Context::Double: {
        QString text;
        text.reserve(value.size() + 8);
        // One pass over the value, so the backslashes added here are not escaped in turn: a$b
        // becomes a\$b.
        for (const QChar c : value) {
            if (QStringLiteral("\\\"$`").contains(c))
                text += QLatin1Char('\\');
            text += c;
        }
        return text;
    }
    default:
        return shellQuote(value);
    }
}

QString asItIs(const QString& value, Context)
{
    return value;
}

// Nothing in it that /bin/sh would expand, quote, glob, redirect or assign.
bool isPlainWord(const QString& word)
{
    // "=" is left out because a leading A=1 would be an assignment, and "~", "*" and "?" because
    // the shell expands them.
    static const QString punctuation = QStringLiteral("-_./:,+@%");
    for (const QChar c : word) {
        // isLetterOrNumber() alone would take letters of any script; the bound keeps this to
        // ASCII.
        const bool alphanumeric = c.unicode() < 128 && c.isLetterOrNumber();
        if (!alphanumeric && !punctuation.contains(c))
            return false;
    }
    return true;
}

// The commands that /bin/sh carries out itself, whatever the path holds.
bool isShellBuiltin(const QString& name)
{
    static const QSet<QString> builtins = [] {
        QSet<QString> names;
        for (const char* builtin :
             {".",        ":",        "alias",  "bg",    "break",   "cd",     "chdir",  "command",
              "continue", "echo",     "eval",   "exec",  "exit",    "export", "false",  "fc",
              "fg",       "getopts",  "hash",   "jobs",  "kill",    "local",  "printf", "pwd",
              "read",     "readonly", "return", "set",   "shift",   "test",   "times",  "trap",
              "true",     "type",     "ulimit", "umask", "unalias", "unset",  "wait"})
            names.insert(QLatin1String(builtin));
        return names;
    }();
    return builtins.contains(name);
}

} // namespace

QString shellQuote(const QString& value)
{
    // An empty value becomes '', which the shell still counts as an argument.
    return QLatin1Char('\'') + quoted(value, Context::Single) + QLatin1Char('\'');
}

std::optional<QString> buildCommand(const QString& templ, const QStringList& values)
{
    return substitute(templ, values, quoted);
}

bool isUsableTemplate(const QString& templ)
{
    // Without values every placeholder stays, but each is still judged.
    return substitute(templ, {}, asItIs).has_value();
}

std::optional<QStringList> plainArguments(const QString& templ, const QStringList& values)
{
    QStringList arguments;
    // The template is split before the values go in, so a value with blanks stays one argument:
    // "get %1" with "a b" gives "get" and "a b".
    for (const QString& word : templ.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!isPlainWord(word))
            return std::nullopt;
        // The optional holds a string here: a plain word has no quote, backslash, "$" or "<", so
        // substitute() has nothing to refuse.
        arguments.append(*substitute(word, values, asItIs));
    }
    // The program's name is looked at after substitution, so a builtin named by a value is turned
    // down too.
    if (arguments.isEmpty() || isShellBuiltin(arguments.first()))
        return std::nullopt;
    return arguments;
}
