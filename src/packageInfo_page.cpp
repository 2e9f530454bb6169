// SPDX-License-Identifier: GPL-2.0-or-later
// The page and the program's own reading of the file need the interface
// texts, the UTF decoder and the debug markers, which only the program has:
// kept apart so that bundor-repo reads information files without them.
#include "packageInfo.h"

#include "main.h"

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
    QString page;
    if (description)
        page += QStringLiteral("<b>") + lang_des + QStringLiteral("</b>:<br/>") + *description +
                QStringLiteral("<hr/>");
    if (size)
        page += QStringLiteral("<b>") + lang_size + QStringLiteral("</b>: ") + *size +
                QStringLiteral("<br/>");
    if (version)
        page += QStringLiteral("<b>") + lang_ver + QStringLiteral("</b>: ") + *version +
                QStringLiteral("<br/>");
    if (languages)
        page += QStringLiteral("<b>") + lang_lng + QStringLiteral("</b>: ") + *languages +
                QStringLiteral("<hr/>");
    return page + QStringLiteral("<b>") + lang_install_now + QStringLiteral("</b>");
}
