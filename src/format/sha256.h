// SPDX-License-Identifier: GPL-2.0-or-later
// SHA-256, in one place: listings, pages, package files and hash trees are
// hashed here, each byte once.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <initializer_list>
#include <optional>

class QIODevice;

/// SHA-256 by OpenSSL's libcrypto, linked statically: its assembly for the
/// processor (several times Qt's and libsodium's portable code on both the
/// desktop and the phone's ARM), with nothing of the library loaded or
/// started at run time (see doc/benchmarks.md).
class Sha256 {
public:
    static constexpr int Bytes = 32;

    /// The 32-byte hash of the parts one after another.
    static QByteArray of(std::initializer_list<QByteArrayView> parts);
    /// The hash of what is left to read on device; nothing when a read fails.
    static std::optional<QByteArray> ofDevice(QIODevice& device);
};
