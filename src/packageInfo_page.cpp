// SPDX-License-Identifier: GPL-2.0-or-later
// The page and the program's own reading of the file need the interface
// texts, the UTF decoder and the debug markers, which only the program has:
// kept apart so that bundor-repo reads information files without them.
#include "packageInfo.h"

#include "main.h"
#include "richText.h"

#include <QFile>
#include <QtDebug>

PackageInfo PackageInfo::read(const QString& path, const QString& language)
{
    PackageInfo package(language);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return package;
    qDebug("1");
    while (!file.atEnd()) {
        const QByteArray line = withoutLineEnd(file.readLine());
        qDebug("2");
        package.addLine(UTF(line.constData()));
    }
    return package;
}

QString PackageInfo::page() const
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
    return block(description, lang_des, ":<br/>", "<hr/>") + block(size, lang_size, ": ", "<br/>") +
           block(version, lang_ver, ": ", "<br/>") + block(languages, lang_lng, ": ", "<hr/>") +
           QStringLiteral("<b>") + lang_install_now + QStringLiteral("</b>");
}
