// SPDX-License-Identifier: GPL-2.0-or-later
// Settings and interface texts, read once at start.
#include "mainWidget.h"

#include "SETUP_API.h"
#include "ZConfig.h"
#include "engine/globals.h"
#include "format/programLayout.h"
#include "progressBar.h"

// Loads the settings and the interface texts from their files; readCfg() has to run before
// readLang(), which picks its file by the language set there.
void mainWidget::readCfg()
{
    ZConfig config(ProgramLayout::configFile(prog_dir), true);
    const QString group = QStringLiteral("Setting");
    programSettings =
        Settings::read([&config, &group](const QString& key, const QString& fallback) {
            return config.readEntry(group, key, fallback);
        });
    config.flush();
    session->setRequireSigned(programSettings.requireSigned);
    language = programSettings.language;
    // Without a configured language the system's own is taken.
    if (language.isEmpty())
        SETUP_API::getLanguage(language);
}

void mainWidget::readLang()
{
    ZConfig config(ProgramLayout::languageFile(prog_dir, language), true);
    const QString group = QStringLiteral("Language");
    texts = ScreenTexts::read([&config, &group](const QString& key, const QString& fallback) {
        return config.readEntry(group, key, fallback);
    });
    // ProgressBar is handed the units because its text() is called without an object and has no
    // ScreenTexts to ask.
    ProgressBar::setUnits(texts.units);
    config.flush();
}
