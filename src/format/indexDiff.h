// SPDX-License-Identifier: GPL-2.0-or-later
// The whole-server index brought up to date by a small piece: E2.idx.diff,
// the diff from the index before to the one beside it.
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

/// The text is lines, each ending with a line feed:
///
///     base=SHA256 SIZE     the index it applies to
///     result=SHA256 SIZE   the index it gives
///     =N                   the next N lines of the base, kept
///     -N                   the next N lines of the base, dropped
///     +LINE                a line of the result
///
/// (SHA-256 in lower-case hex, sizes and counts in decimal); the kept and
/// dropped lines use up the base exactly.
class IndexDiff {
public:
    /// One end of the diff: an index's SHA-256 (hex) and size.
    struct End {
        QByteArray sha256;
        qint64 size = 0;
    };
    /// A diff may be at most as long as an index may.
    static constexpr qint64 MaxBytes = 16 * 1024 * 1024;

    /// The diff from base to result; null when result's last line has no
    /// line feed (no diff can give it).
    static QByteArray make(const QByteArray& base, const QByteArray& result);
    /// The diff in text; invalid when a line breaks the format.
    static IndexDiff parse(const QByteArray& text);

    bool isValid() const { return valid; }
    const End& base() const { return from; }
    const End& result() const { return to; }
    /// What the diff makes of base: none when base is not its base or what
    /// comes out is not its result.
    std::optional<QByteArray> apply(const QByteArray& base) const;

private:
    struct Step {
        char kind; ///< '=', '-' or '+'
        qint64 count = 0;
        QByteArray line;
    };
    End from;
    End to;
    QList<Step> steps;
    bool valid = false;
};
