// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/packageInfoPage.h"

#include "engine/textHelpers.h"
#include "format/lineEnd.h"
#include "format/lineReader.h"
#include "format/richText.h"

#include <QFile>
#include <QtDebug>

PackageInfo readPackageInfo(const QString& path, const QString& language)
{
    PackageInfo package(language);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return package;
    qDebug("1");
    LineReader reader(file, MaxInfoLine, MaxInfoBytes);
    while (const std::optional<QByteArrayView> line = reader.next()) {
        qDebug("2");
        // UTF takes a C string: the line ends at its first NUL, as it always did.
        package.addLine(UTF(withoutLineEnd(*line).toByteArray().constData()));
    }
    return package;
}

QString packagePage(const PackageInfo& info, const PageLabels& labels,
                    const std::optional<QString>& installedVersion, const QString& note)
{
    // Each value is tamed on its own: markup that one value leaves open (a
    // comment, a tag without its ">") never reaches into the next block.
    const auto block = [](const std::optional<QString>& value, const QString& label,
                          const char* separator, const char* end) {
        if (!value)
            return QString();
        return QStringLiteral("<b>") + label + QStringLiteral("</b>") + QLatin1String(separator) +
               tameRichText(*value) + QLatin1String(end);
    };
    return block(info.descriptionValue(), labels.description, ":<br/>", "<hr/>") +
           block(info.changesValue(), labels.changes, ":<br/>", "<hr/>") +
           block(info.sizeValue(), labels.size, ": ", "<br/>") +
           block(info.versionValue(), labels.version, ": ", "<br/>") +
           block(installedVersion, labels.installedVersion, ": ", "<br/>") +
           block(info.languagesValue(), labels.languages, ": ", "<hr/>") +
           (note.isEmpty() ? QString() : tameRichText(note) + QStringLiteral("<br/>")) +
           QStringLiteral("<b>") + labels.installNow + QStringLiteral("</b>");
}
