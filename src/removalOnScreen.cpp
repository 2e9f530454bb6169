// SPDX-License-Identifier: GPL-2.0-or-later
#include "removalOnScreen.h"

#include "QDaemonApp.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "engine/packageRemoval.h"
#include "heldSteps.h"
#include "iWidget.h"
#include "installedList.h"
#include "menuEntries.h"
#include "screenTexts.h"
#include "view.h"

#include <utility>

// Ties the removal engine to the screen: removeHighlighted, or a caller with a record, leads to
// remove, which starts the engine and gives a first notice, and the engine's ended signal brings
// the second. The engine is a child of this object and goes with it. The highlighted row is looked
// up afresh both when the menu is offered and when the removal is asked for, so no record is kept
// between the two.
RemovalOnScreen::RemovalOnScreen(const Settings& settings, InstalledPackages& installed,
                                 const View& view, const ZListBox& listBox,
                                 const InstalledList& rows, iWidget& page,
                                 const ScreenTexts& screenTexts, Notify notice,
                                 HeldSteps& heldSteps, Removed removed, QObject* parent)
    : QObject(parent), packageRemoval(new PackageRemoval(settings, installed, this)), shown(view),
      list(listBox), installedRows(rows), texts(screenTexts), notify(std::move(notice)),
      held(heldSteps), shownRemoved(std::move(removed))
{
    connect(packageRemoval, &PackageRemoval::ended, this, &RemovalOnScreen::ended);
    // A removal's record goes with it, however soon Bundor quits after.
    connect(a, &QCoreApplication::aboutToQuit, packageRemoval, &PackageRemoval::halt);
    if (isOffered())
        page.setRemoveText(texts.remove);
}

bool RemovalOnScreen::isOffered() const
{
    return packageRemoval->isOffered();
}

void RemovalOnScreen::offer(ZOptionsMenu& menu) const
{
    // A view that offers no removal counts as having no row, so the entry is disabled there.
    const std::optional<InstalledPackage> row =
        shown.offers().remove ? highlighted() : std::nullopt;
    // row is tested first, since an empty one has no record to hand to mayRemove.
    menu.setItemEnabled(MainMenu::Remove, row && packageRemoval->mayRemove(*row));
}

void RemovalOnScreen::removeHighlighted()
{
    if (const std::optional<InstalledPackage> record = highlighted())
        remove(*record);
}

void RemovalOnScreen::remove(const InstalledPackage& record)
{
    // A start that succeeds is only the beginning: the outcome's notice comes from ended.
    if (packageRemoval->start(record))
        notify(texts.removing, Notice::Working);
    else
        notify(texts.removeFailed, Notice::Failed);
}

void RemovalOnScreen::ended(bool removed, const InstalledPackage& record)
{
    // record is copied into the step, which may run after the signal's reference has gone.
    held.run([this, removed, record] {
        // The lists first: listed anew, a list shows its title.
        if (removed)
            shownRemoved(record);
        notify(removed ? texts.removed : texts.removeFailed,
               removed ? Notice::Outcome : Notice::Failed);
    });
}

std::optional<InstalledPackage> RemovalOnScreen::highlighted() const
{
    return installedRows.record(list.currentItem());
}
