// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sumFile.h"

#include <QHash>
#include <QString>

#include <functional>

/// The hash tree below a root sum whose signature was checked: what each
/// file of the tree must be, from its directory's sum, each sum on the way
/// checked against its own parent's up to the root.
class SumChain {
public:
    /// Gives the bytes of the sum at path (relative to the server) as far
    /// as expected.size allows, fetching it if it must; null when it has none.
    using SumReader = std::function<QByteArray(const QString& path, const SumEntry& expected)>;

    /// What a file must be, or why that cannot be said.
    struct Expected {
        std::optional<SumEntry> entry;
        QString error;
    };

    SumChain(const SumFile& root, SumReader reader);

    /// The entry for the file at path (as Bundor forms it, relative to the
    /// server). Without an entry: error says which sum does not list it,
    /// could not be read, or does not match its own entry.
    Expected expected(const QString& path);

    /// True when data is what entry says: its size and its SHA-256.
    static bool matches(const QByteArray& data, const SumEntry& entry);
    /// The same for the file at path, read as it goes, so package files of
    /// any size are checked before use.
    static bool fileMatches(const QString& path, const SumEntry& entry);

private:
    struct Loaded {
        SumFile sum;
        QString error; ///< null when sum was read and checked
    };
    /// The sum of dir ("a/b", "" for the root), read once.
    const Loaded& sum(const QString& dir);

    SumReader read;
    QHash<QString, Loaded> sums;
};
