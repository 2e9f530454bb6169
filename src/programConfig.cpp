// SPDX-License-Identifier: GPL-2.0-or-later
#include "programConfig.h"

#include "SETUP_API.h"
#include "ZConfig.h"
#include "format/programLayout.h"
#include "progressBar.h"

// Reads the program's settings and interface texts, each value looked up by a callback in one
// fixed group of a file, with the fallback that Settings or ScreenTexts hands in for its key. The
// settings choose the language, and the language names the file the texts come from.
Settings readProgramSettings(const QString& programDir)
{
    ZConfig config(ProgramLayout::configFile(programDir), true);
    const QString group = QStringLiteral("Setting");
    const Settings settings =
        Settings::read([&config, &group](const QString& key, const QString& fallback) {
            return config.readEntry(group, key, fallback);
        });
    config.flush();
    return settings;
}

QString interfaceLanguage(const Settings& settings)
{
    QString language = settings.language;
    if (language.isEmpty())
        SETUP_API::getLanguage(language);
    return language;
}

ScreenTexts readInterfaceTexts(const QString& programDir, const QString& language)
{
    ZConfig config(ProgramLayout::languageFile(programDir, language), true);
    const QString group = QStringLiteral("Language");
    const ScreenTexts texts =
        ScreenTexts::read([&config, &group](const QString& key, const QString& fallback) {
            return config.readEntry(group, key, fallback);
        });
    // The strips share these units, and would write sizes in default ones until this call.
    ProgressBar::setUnits(texts.units);
    config.flush();
    return texts;
}
