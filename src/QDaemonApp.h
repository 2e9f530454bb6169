// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZApplication.h"

class QDaemonApp : public ZApplication {
    Q_OBJECT
public:
    QDaemonApp(int argc, char** argv);

protected slots:
    // The framework's shutdown and quick-quit requests only let pending
    // events run: Bundor ends through its own Quit.
    void slotShutdown() override;
    void slotQuickQuit() override;
};

/// The application object, made first in main.
extern QDaemonApp* a;
