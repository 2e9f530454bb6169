// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/sodiumStart.h"

#include <sodium.h>

bool sodiumStarted()
{
    // A function-local static: started once, whichever thread asks first.
    static const bool started = sodium_init() >= 0;
    return started;
}
