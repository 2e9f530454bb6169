// SPDX-License-Identifier: GPL-2.0-or-later
// Bundor's own facts in the remote control's screen dump.
#pragma once

class DownloadQueue;
class ZJsonLine;

/// Writes the dump's program keys: "data", the bytes the downloads brought
/// this run and in all runs, and "queue", the download queue's entries
/// (their name, state, bytes received and total) while it has any.
void writeDumpFacts(ZJsonLine& json, const DownloadQueue& queue);
