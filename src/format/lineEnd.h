// SPDX-License-Identifier: GPL-2.0-or-later
// Lines of the server's text files as read, one at a time.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

/// A line of a file as read, without its line feed and a carriage return
/// before it.
QByteArray withoutLineEnd(QByteArray line);
/// The same for a line that stays where it was read.
QByteArrayView withoutLineEnd(QByteArrayView line);
