// SPDX-License-Identifier: GPL-2.0-or-later
// The settings reader: any file is read without harm, and a file written
// from groups, keys and values gives each key's last value back.
#include "ZConfig.h"
#include "fuzzInput.h"

#include <QHash>
#include <QList>

#include <utility>

namespace {

using Key = std::pair<QString, QString>;

// What a "[group]" and "key = value" line pair can carry unchanged.
bool representable(const QString& group, const QString& key, const QString& value)
{
    for (const QString& text : {group, key, value})
        if (text.contains(QLatin1Char('\n')) || text.trimmed() != text)
            return false;
    if (key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('#')) ||
        key.startsWith(QLatin1Char(';')))
        return false;
    // "[k = v]" would be read as a group header.
    return !(key.startsWith(QLatin1Char('[')) && value.endsWith(QLatin1Char(']')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZConfig raw(fuzzFile(data, size), false);
    raw.readEntry(QStringLiteral("Setting"), QStringLiteral("WgetLine"));

    // Fields separated by \x01, taken three at a time as group, key and value.
    const QList<QByteArray> fields =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\x01');
    QByteArray file;
    QHash<Key, QString> expected;
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3) {
        const QString group = QString::fromUtf8(fields[i]);
        const QString key = QString::fromUtf8(fields[i + 1]);
        const QString value = QString::fromUtf8(fields[i + 2]);
        if (!representable(group, key, value))
            continue;
        file += '[' + group.toUtf8() + "]\n" + key.toUtf8() + " = " + value.toUtf8() + '\n';
        expected.insert({group, key}, value);
    }
    const QString missing = QStringLiteral("missing");
    const ZConfig written(
        fuzzFile(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size())), false);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        FUZZ_CHECK(written.readEntry(it.key().first, it.key().second, missing) == it.value());
        const QString other = it.key().second + QStringLiteral("\n");
        FUZZ_CHECK(written.readEntry(it.key().first, other, missing) == missing);
    }
    return 0;
}
