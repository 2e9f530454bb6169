// SPDX-License-Identifier: GPL-2.0-or-later
// Preloaded into armel programs run under the emulator (the sysroot's
// etc/ld.so.preload). The emulator passes Qt's probe for pidfds, a waitid()
// on P_PIDFD, to the host kernel but rejects the clone(CLONE_PIDFD) that
// follows, so no QProcess could start. Answering the probe with EINVAL, as a
// kernel without pidfds does, makes Qt start processes the older way.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/syscall.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

long syscall(long number, ...)
{
    static long (*next)(long, ...);
    va_list args;
    long a[6];
    va_start(args, number);
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(args, long);
    va_end(args);
    if (number == SYS_waitid && a[0] == P_PIDFD) {
        errno = EINVAL;
        return -1;
    }
    if (!next)
        next = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    return next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
