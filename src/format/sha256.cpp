// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/sha256.h"

#include <QIODevice>

// SHA256_Init and its siblings hash with no provider, no configuration file
// and no allocation: OpenSSL 3 keeps them, only marked deprecated in favour
// of EVP, whose start reads openssl.cnf and whose small hashes cost half again.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

static void add(SHA256_CTX& context, QByteArrayView bytes)
{
    SHA256_Update(&context, bytes.data(), size_t(bytes.size()));
}

static QByteArray finished(SHA256_CTX& context)
{
    QByteArray hash(Sha256::Bytes, Qt::Uninitialized);
    SHA256_Final(reinterpret_cast<unsigned char*>(hash.data()), &context);
    return hash;
}

QByteArray Sha256::of(std::initializer_list<QByteArrayView> parts)
{
    SHA256_CTX context;
    SHA256_Init(&context);
    for (QByteArrayView part : parts)
        add(context, part);
    return finished(context);
}

std::optional<QByteArray> Sha256::ofDevice(QIODevice& device)
{
    SHA256_CTX context;
    SHA256_Init(&context);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = device.read(buffer.data(), buffer.size());
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            return finished(context);
        add(context, QByteArrayView(buffer.constData(), read));
    }
}
