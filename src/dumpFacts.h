// SPDX-License-Identifier: GPL-2.0-or-later
// Bundor's own facts in the remote control's screen dump.
#pragma once

class ZJsonLine;

/// Writes the dump's program keys: "data", the bytes the downloads brought
/// this run and in all runs.
void writeDumpFacts(ZJsonLine& json);
