// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QHash>
#include <QString>

/// The highest serial seen per repository name, whichever key signed it,
/// kept in a small file of its own so that an older signed root is refused
/// later. One line each: serial, repository name. Earlier versions kept a
/// serial per key, "KEYID SERIAL REPOSITORY": such a line counts for its
/// repository. A serial has at most 15 digits. A line that breaks this is skipped, and the rest
/// kept; of two lines for one repository the higher serial counts. Serials are signing times, so
/// the highest of all is the newest signing time Bundor has verified.
class SerialStore {
public:
    /// A file longer than this is no state Bundor wrote.
    static constexpr qint64 MaxBytes = 1024 * 1024;
    /// The highest serial kept, 15 digits: no root signed more than a day
    /// past the phone's clock is taken, and a line with more is no state
    /// Bundor wrote.
    static constexpr qint64 MaxSerial = 999'999'999'999'999;

    /// Reads the store at path.
    explicit SerialStore(const QString& path);

    /// The highest serial seen for repository; 0 when none was.
    qint64 highest(const QString& repository) const;
    /// The highest serial of all; 0 when none was seen.
    qint64 newest() const;
    /// Records serial when it is higher than the highest seen, writing the
    /// whole file anew in one step. False when serial is above MaxSerial,
    /// or, said on stderr, when the file cannot be written.
    bool raise(const QString& repository, qint64 serial);

private:
    QString file;
    QHash<QString, qint64> serials; // by repository
};
