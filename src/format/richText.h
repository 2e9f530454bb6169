// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

/// Rich text from a package server, made safe to show: only formatting tags
/// stay, with checked attributes (no images, styles or anything else that
/// loads a resource), sizes and table cells are bounded, and the text is cut
/// at a length a phone page can hold. Text between tags is kept as it is.
QString tameRichText(const QString& html);
