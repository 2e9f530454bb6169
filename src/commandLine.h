// SPDX-License-Identifier: GPL-2.0-or-later
// Bundor's own command line, looked at before anything starts.
#pragma once

#include <optional>

/// Answers --help and --version (on standard output, status 0) and refuses
/// wrong usage (what is wrong and the usage line on standard error, status
/// 2): an argument that is neither an option nor the value of one, and a
/// long option other than those two. Nothing when Bundor is to start: every
/// option with one dash is the toolkit's (-remote, -platform NAME, Qt's own).
std::optional<int> answerCommandLine(int argc, char** argv);
