// SPDX-License-Identifier: GPL-2.0-or-later
// What the benchmarks share: the program directory that the application
// object was started from, the program's windows, and files written there.
#pragma once

#include <QByteArray>
#include <QString>

class mainWidget;
class sWidget;

/// The main window, made and shown on first use as the program's main does.
mainWidget& benchWindow();
/// The screenshot viewer that the main window's info screen keeps.
sWidget& benchViewer();
/// Writes content to prog_dir + path, making the folders on the way; the
/// full path.
QString writeProgramFile(const QString& path, const QByteArray& content);
