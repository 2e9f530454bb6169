// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArrayView>
#include <QDateTime>

/// Times in the server's and the phone's files: UTC to the second, spelt
/// YYYY-MM-DDTHH:MM:SSZ and nothing else, so that a time read back and
/// written again is the same text.
namespace UtcTime {
/// The one spelling of \a time (converted to UTC).
QByteArray text(const QDateTime& time);
/// \a text read in exactly that spelling; an invalid QDateTime otherwise.
QDateTime read(QByteArrayView text);
} // namespace UtcTime
