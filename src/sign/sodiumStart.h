// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

/// libsodium started, once for the process: false when it cannot start, and
/// then nothing may be signed, verified or generated.
bool sodiumStarted();
