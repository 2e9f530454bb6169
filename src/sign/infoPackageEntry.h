// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sign/sumFile.h"

#include <QByteArray>

#include <optional>

/// The package file's entry that an i.nfo gives itself: its "E2", "sha256"
/// and "bytes" lines. A signed page whose i.nfo has all three needs no entry
/// of its own for that file; sign and Bundor read it here alike.
class InfoPackageEntry {
public:
    /// The entry, its name relative to the package directory; none when a
    /// line is missing or is not what Bundor would fetch or check by.
    static std::optional<SumEntry> of(const QByteArray& info);
};
