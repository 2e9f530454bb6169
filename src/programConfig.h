// SPDX-License-Identifier: GPL-2.0-or-later
// Bundor.cfg and the language file, read once at start.
#pragma once

#include "engine/settings.h"
#include "screenTexts.h"

#include <QString>

/// The settings of programDir's Bundor.cfg, the defaults for what it leaves out.
Settings readProgramSettings(const QString& programDir);
/// The interface's language: the setting's, else the phone's.
QString interfaceLanguage(const Settings& settings);
/// The interface texts of language's file in programDir, with the fixed
/// globals; the progress strip takes its units from them.
ScreenTexts readInterfaceTexts(const QString& programDir, const QString& language);
