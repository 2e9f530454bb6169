// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sign/sumFile.h"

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

    /// A sum still to be fetched: its path and what it must be.
    struct Step {
        QString path;
        SumEntry entry;
    };

    /// What a file must be, or why that cannot be said.
    struct Expected {
        std::optional<SumEntry> entry;
        QString error;
    };

    /// Without a reader, sums come only through addSum(), so that a caller
    /// may fetch them as it likes.
    explicit SumChain(const SumFile& root, SumReader reader = nullptr);

    /// The entry for the file at path (as Bundor forms it, relative to the
    /// server). Without an entry: error says which sum does not list it,
    /// could not be read, or does not match its own entry.
    Expected expected(const QString& path);

    /// The first sum on the way from the root to the file at path that is
    /// not read yet; none when all are, or one on the way failed.
    std::optional<Step> nextSum(const QString& path);
    /// Takes data as the sum at path, when it matches its entry in the sum
    /// above it (read already) and is a sum; false else, and a sum that did
    /// not match may be given again, from another server.
    bool addSum(const QString& path, const QByteArray& data);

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
    Loaded sum(const QString& dir);
    static Loaded checked(const QString& path, const SumEntry& entry, const QByteArray& data);

    SumReader read;
    QHash<QString, Loaded> sums;
};
