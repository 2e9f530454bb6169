// SPDX-License-Identifier: GPL-2.0-or-later
// The page needs the interface texts, which only the program has: kept apart
// so that bundor-repo reads information files without them.
#include "packageInfo.h"

#include "main.h"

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
