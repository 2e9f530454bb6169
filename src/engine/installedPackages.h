// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

/// One package the installer took, as Bundor found it on its server.
struct InstalledPackage {
    QString server;      ///< the server's base URL, ending with "/"
    QString folder;      ///< the folder it is listed in, as Bundor forms it ("" at the root)
    QString name;        ///< its entry in that folder's listing
    QString version;     ///< the "version" value of its i.nfo as given, empty without one
    QString sha256;      ///< the package file's SHA-256 in lower-case hex, empty when not known
    QDateTime installed; ///< when the installer ended, UTC, to the second
    /// The content hash of the package's signed page (i.signed), lower-case
    /// hex: empty when the server was not signed.
    QString sumHash = QString();
    /// The package file as it was handed to the installer: empty when not
    /// known (recorded by an earlier Bundor).
    QString file = QString();
};

/// The packages installed from Bundor, kept in the state file
/// ProgramLayout::installedState: one line each, the fields of InstalledPackage
/// in their order joined by joinFields(), the time as "yyyy-MM-ddTHH:mm:ssZ";
/// the sum hash, last, only when there is one. The file, when known, is a
/// line of its own right after its record: two fields, the first empty (no
/// record has an empty server), so that an earlier Bundor skips that line
/// and keeps the record.
/// A line that breaks this is skipped and the rest kept; of two records of
/// one package the later holds.
class InstalledPackages {
public:
    /// The most records kept: recording one more drops the oldest.
    static constexpr qsizetype MaxRecords = 500;
    /// A record whose lines (line feeds included) are longer together is
    /// not kept, so the file stays under MaxRecords * MaxLineBytes.
    static constexpr qsizetype MaxLineBytes = 2048;

    /// Reads the records of the file at path.
    explicit InstalledPackages(const QString& path);

    /// The records, oldest first.
    const QList<InstalledPackage>& records() const { return packages; }
    /// The record of the package whose directory on server is packageDir
    /// (as ServerLayout::packageDir() forms it); none when there is none.
    std::optional<InstalledPackage> find(const QString& server, const QString& packageDir) const;
    /// The names of the packages recorded for folder on server.
    QSet<QString> namesIn(const QString& server, const QString& folder) const;

    /// Drops the record of the package whose directory on server is
    /// packageDir and writes the file anew in one step. False when there is
    /// no such record or the file cannot be written; the records are then
    /// as they were.
    bool drop(const QString& server, const QString& packageDir);

    /// Records package in place of an earlier record of its directory, as the newest,
    /// and writes the whole file anew in one step. False, said on stderr,
    /// when the record is too long or the file cannot be written; the
    /// records are then as they were.
    bool record(InstalledPackage package);

private:
    static bool samePackage(const InstalledPackage& package, const QString& server,
                            const QString& packageDir);
    /// The record's line, and its file's line when it has one.
    static QByteArray lines(const InstalledPackage& package);
    static std::optional<InstalledPackage> parse(const QByteArray& line);
    /// The file a file line gives; none when line is not one.
    static std::optional<QString> parseFile(const QByteArray& line);
    bool write(const QList<InstalledPackage>& kept);

    QString file;
    QList<InstalledPackage> packages;
};
