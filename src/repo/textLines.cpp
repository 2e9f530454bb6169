// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/textLines.h"

#include "format/lineEnd.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

QList<QByteArray> TextLines::read(const QString& path)
{
    QList<QByteArray> lines;
    QFile file(path);
    // Never through a link: it may lead out of the tree.
    if (!QFileInfo(path).isSymLink() && file.open(QIODevice::ReadOnly))
        while (!file.atEnd())
            lines.append(withoutLineEnd(file.readLine()));
    return lines;
}

bool TextLines::isUtf8(const QByteArray& line)
{
    // Stateless: a stateful decoder keeps a cut sequence at the end for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(line);
    return !decoder.hasError();
}

bool TextLines::endsWithBlank(const QByteArray& line)
{
    return line.endsWith(' ') || line.endsWith('\t');
}
