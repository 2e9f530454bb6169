// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZConfig.h"

#include <QFile>
#include <QStringView>

ZConfig::ZConfig(const QString& fileName, bool)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll()); // drops a leading BOM too

    // Only the current group's inner table is written between two headers,
    // so the pointer stays valid until the next header replaces it.
    QHash<QString, QString>* group = nullptr;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed(); // also drops the '\r' of CRLF files
        if (line.isEmpty() || line.front() == u'#' || line.front() == u';')
            continue;
        if (line.front() == u'[' && line.back() == u']') {
            group = &groups[line.sliced(1, line.size() - 2).trimmed().toString()];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!group || eq < 0)
            continue;
        group->insert(line.first(eq).trimmed().toString(),
                      line.sliced(eq + 1).trimmed().toString());
    }
}

QString ZConfig::readEntry(const QString& group, const QString& key, const QString& def) const
{
    const auto g = groups.constFind(group);
    if (g == groups.cend())
        return def;
    return g->value(key, def);
}
