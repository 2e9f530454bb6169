// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// The options a bundor-repo command was given: flags ("--force") and
/// options with values ("--key FILE"), taken out of its arguments by what
/// its entry in the command table names.
class CommandOptions {
public:
    /// An option that takes the argument after it as its value.
    struct Valued {
        enum Count { Optional, Required, Repeated };
        QString name;      ///< "--key"
        QString valueName; ///< "FILE", for the usage
        Count count;       ///< at most once, exactly once, or any number of times
        QString help;      ///< what it gives, for --help
    };

    /// Takes flags and valued options out of args, flags first, leaving the
    /// rest; none, with why in *refusal, when a valued option lacks its
    /// value, is missing or given more often than its count allows.
    static std::optional<CommandOptions> take(QStringList& args, const QStringList& flags,
                                              const QList<Valued>& valued, QString* refusal);
    /// The usage of a command: its flags, its argument, its valued options,
    /// as in "[--force] DIR --key FILE [--days N] [--mirror URL]...".
    static QString usage(const QStringList& flags, const QString& argument,
                         const QList<Valued>& valued);

    /// True when flag was given.
    bool has(const QString& flag) const { return flagsGiven.contains(flag); }
    /// The values given to option, in their order.
    QStringList values(const QString& option) const { return valuesGiven.value(option); }
    /// The value given to option; fallback when it was not given.
    QString value(const QString& option, const QString& fallback = QString()) const;

private:
    QStringList flagsGiven;
    QHash<QString, QStringList> valuesGiven;
};
