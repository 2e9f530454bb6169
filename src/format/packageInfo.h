// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <utility>

/// An information file is read as far as a download of one may go (its
/// fetch's cap); a line longer than a page can show, line end included, is
/// skipped whole, so that no value is a cut one.
constexpr qint64 MaxInfoBytes = 1024 * 1024;
constexpr qint64 MaxInfoLine = 64 * 1024;

/// What a package's information file ("i.nfo") says. Lines are matched
/// against the known keys in a fixed order; the first key that begins the
/// line decides, and a line no key begins is ignored.
class PackageInfo {
public:
    /// language picks the localized description ("info." + language) and
    /// changes ("changes." + language).
    explicit PackageInfo(const QString& language);

    enum class Key {
        None,
        Description,
        Version,
        Size,
        Languages,
        File,
        Screens,
        Hash,
        Bytes,
        Changes
    };

    /// Takes one line of the file; false when the line was ignored.
    bool addLine(const QString& line);
    /// The key that addLine() would match line with now; Key::None for a
    /// line it would ignore.
    Key keyOf(const QString& line) const;

    /// The values as the file gives them, none for a missing key.
    const std::optional<QString>& descriptionValue() const { return description; }
    const std::optional<QString>& versionValue() const { return version; }
    const std::optional<QString>& sizeValue() const { return size; }
    const std::optional<QString>& languagesValue() const { return languages; }
    /// What the latest version changed ("changes"), chosen as the description is.
    const std::optional<QString>& changesValue() const { return changes; }
    QString packageFile() const { return file; }
    int screenshotCount() const { return screens; }
    /// The package file's SHA-256 in hex as the "sha256" line gives it;
    /// none when the file has no such line.
    std::optional<QString> packageHash() const { return hash; }
    /// The package file's size in bytes as the "bytes" line gives it; none
    /// without such a line or when it is not a non-negative integer.
    std::optional<qint64> packageBytes() const { return bytes; }

    /// A line's value: the key and one more character removed, then two more
    /// when what is left begins with "=", so "k=v", "k = v" and "k v" agree.
    static QString valueAfter(const QString& line, qsizetype keyLength);
    /// The leading decimal integer of text as strtol reads it (blanks and a
    /// sign allowed, 0 without digits), clamped to the range of int.
    static int leadingInteger(const QString& text);

private:
    // The key that begins line and the length of its text; Key::None when none does.
    std::pair<Key, qsizetype> match(const QString& line) const;

    // The length of the key of a text that may come in the interface's
    // language: "key." + the language always, a bare key (not "key.") only
    // while no value is taken; 0 when line begins with neither.
    qsizetype localizedKeyLength(const QString& line, QLatin1String key, bool taken) const;

    QString languageSuffix; // "." + the language
    std::optional<QString> description;
    std::optional<QString> changes;
    std::optional<QString> version;
    std::optional<QString> size;
    std::optional<QString> languages;
    QString file;
    int screens = 0;
    std::optional<QString> hash;
    std::optional<qint64> bytes;
};
