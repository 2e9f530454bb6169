// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

/// A small file of Bundor's own state in the program directory, one record
/// a line. Read line by line so that one line that cannot be read costs that
/// line alone; written whole in one step.
class StateFile {
public:
    /// Takes one line (without its line feed); false when it cannot read it.
    using LineTaker = std::function<bool(const QByteArray& line)>;

    /// Gives each line of the file at path, in its first maxBytes bytes, to
    /// take. A line take refuses, a line that maxBytes cuts and a last line
    /// without its line feed are skipped, and said once on stderr, naming
    /// the file and the first. A missing file gives no lines.
    static void read(const QString& path, qint64 maxBytes, const LineTaker& take);
    /// Replaces the file at path with data in one step. When any write or
    /// the flush fails (a full disk) the file before is kept whole, it is
    /// said on stderr, naming the file and why, and false is returned.
    static bool write(const QString& path, const QByteArray& data);
};
