// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/installedPackages.h"
#include "showNotice.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class HeldSteps;
class PackageRemoval;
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

    /// Removes the installed packages by settings' RemoveLine, offered on
    /// page too; its end waits for what held holds.
    RemovalOnScreen(const Settings& settings, InstalledPackages& installed, iWidget& page,
                    const ScreenTexts& texts, Notify notify, HeldSteps& held, Removed removed,
                    QObject* parent);

    const PackageRemoval& removal() const { return *packageRemoval; }
    /// Whether Remove is offered at all (RemoveLine is set).
    bool isOffered() const;
    /// Enables menu's Remove when row (the Installed list's highlighted one) may be removed.
    void offer(ZOptionsMenu& menu, const std::optional<InstalledPackage>& row) const;
    /// Starts removing record, with its notice.
    void remove(const InstalledPackage& record);

private:
    /// The removal of record ended, removed or not.
    void ended(bool removed, const InstalledPackage& record);

    PackageRemoval* packageRemoval;
    const ScreenTexts& texts;
    Notify notify;
    HeldSteps& held;
    Removed shownRemoved;
};
