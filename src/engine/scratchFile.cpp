// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/scratchFile.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// Falls back to /tmp whatever made memfd_create fail, not just when the kernel lacks it.
int openScratchFile(const char* name)
{
    const int memory = memfd_create(name, MFD_CLOEXEC);
    return memory >= 0 ? memory : openUnlinkedFile(name);
}

int openUnlinkedFile(const char* name)
{
    std::string path = std::string("/tmp/") + name + "-XXXXXX";
    // Writes the chosen name over the X's in path, which unlink() then needs.
    const int file = mkostemp(path.data(), O_CLOEXEC);
    if (file >= 0)
        unlink(path.c_str());
    return file;
}
