// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/packageInfoPage.h"

#include "engine/globals.h"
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

QString packagePage(const PackageInfo& info, const std::optional<QString>& installedVersion,
                    const QString& note)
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
    return block(info.descriptionValue(), lang_des, ":<br/>", "<hr/>") +
           block(info.changesValue(), lang_changes, ":<br/>", "<hr/>") +
           block(info.sizeValue(), lang_size, ": ", "<br/>") +
           block(info.versionValue(), lang_ver, ": ", "<br/>") +
           block(installedVersion, lang_installed_version, ": ", "<br/>") +
           block(info.languagesValue(), lang_lng, ": ", "<hr/>") +
           (note.isEmpty() ? QString() : tameRichText(note) + QStringLiteral("<br/>")) +
           QStringLiteral("<b>") + lang_install_now + QStringLiteral("</b>");
}
