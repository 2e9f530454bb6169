// SPDX-License-Identifier: GPL-2.0-or-later
#include "heldSteps.h"

#include <utility>

// Runs a step at once or queues it while either flag blocks; listBuilt and painting lift their own
// block and then replay the queue in order.
void HeldSteps::run(const std::function<void()>& step)
{
    if (!listReady || paintingNotice)
        held.append(step);
    else
        step();
}

void HeldSteps::listBuilding()
{
    listReady = false;
}

void HeldSteps::listBuilt()
{
    listReady = true;
    replay();
}

void HeldSteps::painting(const std::function<void()>& paint)
{
    // The previous value is put back, so a nested painting does not release the steps while the
    // outer one still runs.
    const bool outer = std::exchange(paintingNotice, true);
    paint();
    paintingNotice = outer;
    replay();
}

void HeldSteps::replay()
{
    // Both flags are checked again before each step, as a step may itself start a list or a
    // notice; the rest then stay queued.
    while (listReady && !paintingNotice && !held.isEmpty())
        held.takeFirst()();
}
