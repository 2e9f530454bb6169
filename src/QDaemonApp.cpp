// SPDX-License-Identifier: GPL-2.0-or-later
#include "QDaemonApp.h"

QDaemonApp* a = nullptr;

// The toolkit gets a reference to this constructor's own copy of argc, so
// whatever it strips from the command line does not reach main.
QDaemonApp::QDaemonApp(int argc, char** argv) : ZApplication(argc, argv, GuiClient) {}

void QDaemonApp::slotShutdown()
{
    processEvents();
}

void QDaemonApp::slotQuickQuit()
{
    processEvents();
}
