// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

/// A file that no name reaches, open for reading and writing and closed on
/// exec: a memfd, or, where the kernel predates memfd_create (the phone's),
/// an unlinked file in /tmp. -1 when neither can be had.
int openScratchFile(const char* name);
