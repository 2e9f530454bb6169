// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/commandOptions.h"

// Takes every "option VALUE" pair out of args; false when an option lacks its value.
static bool takeValues(QStringList& args, const QString& option, QStringList* values)
{
    // Removing a pair shifts what follows, so each search starts again from the front: --key a DIR
    // --key b leaves DIR and the values a, b.
    for (qsizetype i = args.indexOf(option); i >= 0; i = args.indexOf(option)) {
        if (i + 1 >= args.size())
            return false;
        values->append(args.at(i + 1));
        args.remove(i, 2);
    }
    return true;
}

std::optional<CommandOptions> CommandOptions::take(QStringList& args, const QStringList& flags,
                                                   const QList<Valued>& valued, QString* refusal)
{
    CommandOptions options;
    // Flags go first, so one standing between an option and its value is not taken for the value:
    // --key --force FILE gives --key the value FILE. removeAll also makes a repeated flag count
    // once.
    for (const QString& flag : flags)
        if (args.removeAll(flag) > 0)
            options.flagsGiven.append(flag);
    for (const Valued& option : valued) {
        QStringList values;
        const QString word = option.name + QLatin1Char(' ') + option.valueName;
        // A refusal returns at once, with args already stripped of what was taken before it.
        if (!takeValues(args, option.name, &values)) {
            *refusal = option.name + QStringLiteral(" needs its ") + option.valueName;
            return std::nullopt;
        }
        // Optional and Required both allow one value at most; a Required one that is missing is
        // caught next.
        if (option.count != Valued::Repeated && values.size() > 1) {
            *refusal = option.name + QStringLiteral(" given more than once");
            return std::nullopt;
        }
        if (option.count == Valued::Required && values.isEmpty()) {
            *refusal = word + QStringLiteral(" is missing");
            return std::nullopt;
        }
        // An option not given gets no entry, so values returns an empty list and value its
        // fallback.
        if (!values.isEmpty())
            options.valuesGiven.insert(option.name, values);
    }
    return options;
}

QString CommandOptions::usage(const QStringList& flags, const QString& argument,
                              const QList<Valued>& valued)
{
    QStringList words;
    for (const QString& flag : flags)
        words.append(QLatin1Char('[') + flag + QLatin1Char(']'));
    words.append(argument);
    for (const Valued& option : valued) {
        const QString word = option.name + QLatin1Char(' ') + option.valueName;
        // Brackets mark what may be left out, the dots after them what may be repeated.
        words.append(option.count == Valued::Required ? word
                     : option.count == Valued::Optional
                         ? QLatin1Char('[') + word + QLatin1Char(']')
                         : QLatin1Char('[') + word + QStringLiteral("]..."));
    }
    return words.join(QLatin1Char(' '));
}

QString CommandOptions::value(const QString& option, const QString& fallback) const
{
    // A repeated option yields its first value here; values gives the whole list.
    const QStringList given = valuesGiven.value(option);
    return given.isEmpty() ? fallback : given.first();
}
