// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/installedPackages.h"
#include "showNotice.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class HeldSteps;
class InstalledList;
class PackageRemoval;
class View;
class ZListBox;
class ZOptionsMenu;
class iWidget;
struct ScreenTexts;
struct Settings;

/// An installed package's removal on the screen: Remove offered in the main
/// menu and on the package page, the removal started with its notice, and
/// once it ends the lists that showed the package told, then its notice.
class RemovalOnScreen : public QObject {
    Q_OBJECT
public:
    /// How the removal gives a notice.
    using Notify = std::function<void(const QString& text, Notice kind)>;
    /// Shows anew what listed the package of a record removed.
    using Removed = std::function<void(const InstalledPackage& record)>;

    /// Removes the installed packages by settings' RemoveLine, offered for
    /// the highlighted row of list as installedRows lists them in shown (the
    /// window's view), and on page; its end waits for what held holds.
    RemovalOnScreen(const Settings& settings, InstalledPackages& installed, const View& shown,
                    const ZListBox& list, const InstalledList& installedRows, iWidget& page,
                    const ScreenTexts& texts, Notify notify, HeldSteps& held, Removed removed,
                    QObject* parent);

    const PackageRemoval& removal() const { return *packageRemoval; }
    /// Whether Remove is offered at all (RemoveLine is set).
    bool isOffered() const;
    /// Enables menu's Remove when the Installed list's highlighted row may be removed.
    void offer(ZOptionsMenu& menu) const;
    /// Starts removing the Installed list's highlighted row.
    void removeHighlighted();
    /// Starts removing record, with its notice.
    void remove(const InstalledPackage& record);

private:
    /// The removal of record ended, removed or not.
    void ended(bool removed, const InstalledPackage& record);
    /// The record of the highlighted row as the Installed list lists it; none for none.
    std::optional<InstalledPackage> highlighted() const;

    PackageRemoval* packageRemoval;
    const View& shown;
    const ZListBox& list;
    const InstalledList& installedRows;
    const ScreenTexts& texts;
    Notify notify;
    HeldSteps& held;
    Removed shownRemoved;
};
