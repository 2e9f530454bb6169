// SPDX-License-Identifier: GPL-2.0-or-later
// The About page: what Bundor is for, and the data its downloads used.
#pragma once

#include <QString>

class iWidget;
struct ScreenTexts;

/// Shows the About page on screen for reading, in language (its own
/// paragraph for "ru") with texts.
void showAboutPage(iWidget& screen, const ScreenTexts& texts, const QString& language);
