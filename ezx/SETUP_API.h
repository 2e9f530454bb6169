// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

namespace SETUP_API {
/// The phone's interface language as a lower-case two-letter code ("ru"),
/// taken on the desktop from LC_ALL, LC_MESSAGES or LANG; "en" for C, POSIX or none.
void getLanguage(QString& language);
} // namespace SETUP_API
