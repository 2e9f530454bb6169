// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QList>

#include <functional>

/// What the download queue asks of the window's screen (a rebuild, a mark,
/// an outcome) while the screen cannot take it: held while a list is built
/// (its fetch included) or a notice is painted, then run in turn.
class HeldSteps {
public:
    /// Runs step now, or once nothing holds it.
    void run(const std::function<void()>& step);
    /// A list is being built: steps wait for it.
    void listBuilding();
    /// The list is built: the steps that waited run, unless a notice is painting.
    void listBuilt();
    bool isListBuilt() const { return listReady; }
    /// Runs paint, which lets events run, holding the steps meanwhile; those
    /// that waited run after it, when the list is built.
    void painting(const std::function<void()>& paint);

private:
    void replay();

    bool listReady = true;
    bool paintingNotice = false;
    QList<std::function<void()>> held;
};
