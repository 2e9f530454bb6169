// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

/// What the data session manager tells about a link that came up.
struct ZLinkInfo {
    int linkId = -1;
    QString profileName;
};
