// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// A passphrase typed by the user: on a terminal without echo, after a
/// prompt on standard error; else one line of standard input, so that
/// scripts can pipe it in.
class Passphrase {
public:
    /// The line typed, without its line end; none at the end of input.
    static std::optional<QByteArray> read(const QString& prompt);
    /// True when the passphrase is typed at a terminal, not piped in.
    static bool isTyped();
};
