// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QList>
#include <QString>

/// A folder or package the user keeps, of any server.
struct Favourite {
    QString server; ///< the server's base URL, ending with "/"
    QString folder; ///< the folder, as Bundor forms it ("" at the root)
    QString name;   ///< the package's entry in that folder's listing; empty for the folder itself

    bool operator==(const Favourite& other) const
    {
        return server == other.server && folder == other.folder && name == other.name;
    }
};

/// The favourites, kept in the state file ProgramLayout::favouritesState:
/// one line each, the fields of Favourite in their order joined by
/// joinFields(), in the order they were added. A line that breaks this (no
/// server, or not three fields) is skipped and the rest kept; of two lines
/// of one favourite the first holds.
class Favourites {
public:
    /// The most kept: adding one more is refused.
    static constexpr qsizetype MaxRecords = 200;
    /// A line (line feed included) longer than this is not kept.
    static constexpr qsizetype MaxLineBytes = 2048;

    /// Reads the favourites of the file at path.
    explicit Favourites(const QString& path);

    const QList<Favourite>& records() const { return kept; }
    bool contains(const Favourite& favourite) const { return kept.contains(favourite); }
    /// Adds favourite as the last and writes the whole file anew in one
    /// step; false, said on stderr, when it is there already, the list is
    /// full, its line is too long or the file cannot be written (the list
    /// then is as it was).
    bool add(const Favourite& favourite);
    /// Removes favourite and writes the file anew; false when it was not
    /// there or the file cannot be written.
    bool remove(const Favourite& favourite);

private:
    static QByteArray line(const Favourite& favourite);
    static bool isRecord(const QStringList& fields);
    bool write(const QList<Favourite>& records);

    QString file;
    QList<Favourite> kept;
};
