// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/settings.h"

#include "engine/commandTemplate.h"

#include <climits>

// A template whose quoting Bundor cannot follow would let a value out of
// its quotes: it is refused, and the default runs instead.
static QString readTemplate(const Settings::Lookup& lookup, const char* key,
                            const QString& fallback)
{
    const QString templ = lookup(QString::fromLatin1(key), fallback);
    if (isUsableTemplate(templ))
        return templ;
    qWarning("Bundor.cfg: %s: the quotes of \"%s\" do not close (or a placeholder stands "
             "inside `...` or ${...}); using the default \"%s\"",
             key, qUtf8Printable(templ), qUtf8Printable(fallback));
    return fallback;
}

// A count setting: a decimal integer from 0 up; anything else keeps fallback.
static qint64 readCount(const Settings::Lookup& lookup, const char* key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = lookup(QString::fromLatin1(key), QString()).trimmed().toLongLong(&ok);
    return ok && value >= 0 && value <= INT_MAX ? value : fallback;
}

Settings Settings::read(const Lookup& lookup)
{
    Settings settings;
    settings.fetchLine = readTemplate(lookup, "WgetLine", settings.fetchLine);
    settings.installerLine = readTemplate(lookup, "InstallerLine", settings.installerLine);
    settings.resumeLine = readTemplate(lookup, "ResumeLine", settings.resumeLine);
    settings.removeLine = readTemplate(lookup, "RemoveLine", settings.removeLine);
    settings.stallSeconds = int(readCount(lookup, "StallSeconds", settings.stallSeconds));
    settings.maxPackageBytes = readCount(lookup, "MaxPackageMiB", settings.maxPackageBytes >> 20)
                               << 20;
    settings.cacheBytes = readCount(lookup, "CacheMiB", settings.cacheBytes >> 20) << 20;
    settings.requireSigned = readCount(lookup, "RequireSigned", settings.requireSigned) != 0;
    settings.language = lookup(QStringLiteral("Language"), QString());
    return settings;
}
