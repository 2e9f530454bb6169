// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

/// A file that no name reaches, open for reading and writing and closed on
/// exec: a memfd, or, where the kernel predates memfd_create (the phone's),
/// openUnlinkedFile's. -1 when neither can be had.
int openScratchFile(const char* name);
/// A file made in /tmp and unlinked at once, open as openScratchFile's; -1
/// when none can be made.
int openUnlinkedFile(const char* name);
