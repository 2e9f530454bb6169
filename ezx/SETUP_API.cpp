// SPDX-License-Identifier: GPL-2.0-or-later
#include "SETUP_API.h"

#include <QStringView>

void SETUP_API::getLanguage(QString& language)
{
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(name);
        if (!locale.isEmpty())
            break;
    }
    // "ru_RU.UTF-8", "sr@latin", "C.UTF-8": the language is the part before
    // territory, codeset and modifier.
    qsizetype end = 0;
    while (end < locale.size() && !QStringView(u"_.@").contains(locale.at(end)))
        ++end;
    const QString code = locale.first(end).toLower();
    if (code.isEmpty() || code == u"c" || code == u"posix")
        language = QStringLiteral("en");
    else
        language = code.left(2);
}
