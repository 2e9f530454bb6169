#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages that are missing. Each argument names a set
# below or a single package. Every command asks here for all it needs in one
# call before it starts anything, so that a fresh machine runs apt-get update
# once per command, and only when something has to be installed.
set -e

# The packages each command needs. A new dependency goes into the set of
# every command that needs it; the scripts name only sets.
packages_of() {
    case "$1" in
    build) echo cmake g++ make qt6-base-dev libgl-dev zlib1g-dev libsodium-dev libssl-dev pkg-config ;;
    # The end-to-end tests' servers, the real window's X tools, minisign to interchange signatures
    # with, faketime to set a clock back, chromium to look at the web pages bundor-repo writes,
    # node and npm to install an S3-compatible object store from npm.
    e2e) echo busybox python3 python3-pyftpdlib xvfb xdotool x11-apps minisign faketime chromium time \
        nodejs npm ;;
    # The demo's test runs demo/run.sh.
    test) echo "$(packages_of build) $(packages_of e2e) $(packages_of demo) clang-format" ;;
    sanitize) echo "$(packages_of build) $(packages_of e2e)" ;;
    fuzz) echo "$(packages_of build) clang-14 libclang-rt-14-dev" ;;
    bench) echo "$(packages_of build) libbenchmark-dev busybox python3 valgrind" ;;
    screenshots) echo "$(packages_of build) busybox python3 python3-pyftpdlib chromium" ;;
    # tools/cross.sh: the armel cross compiler and the emulator that runs its
    # programs; the host's Qt gives moc, rcc and uic, the e2e set the servers.
    cross) echo "$(packages_of build) $(packages_of e2e) crossbuild-essential-armel qemu-user-static" ;;
    demo) echo "$(packages_of screenshots) ninja-build" ;;
    # The demo without a display: a virtual one, and ways to look at it.
    demo-headless) echo xvfb xdotool imagemagick x11vnc ;;
    demo-wayland) echo qt6-wayland ;;
    # .ci/run: everything its scripts need, installed before the first.
    ci) echo "$(packages_of test) $(packages_of sanitize) $(packages_of cross) $(packages_of fuzz)" ;;
    *) echo "$1" ;;
    esac
}

usage="usage: tools/deps.sh SET_OR_PACKAGE...
Installs the Debian packages of the sets named (or the packages themselves)
that are missing, through sudo unless run as root, in one apt-get call.
  SET_OR_PACKAGE  a set: build e2e test sanitize fuzz bench screenshots cross
                  demo demo-headless demo-wayland ci; any other word is a package
  --help          this text"
. "$(dirname "$0")/usage.sh"
answer_help "$@"
[ $# -gt 0 ] || refuse "names no set or package"
for name in "$@"; do
    case $name in -*) refuse "unknown option $name" ;; esac
done

# Installed itself, or provided by an installed package (a nodejs that
# brings its own npm conflicts with Debian's npm).
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" ||
        dpkg-query -W -f='${Status}|${Provides}\n' 2>/dev/null |
        grep "^install ok installed|" | cut -d'|' -f2 | tr ',' '\n' |
        sed 's/^ *//; s/ .*//' | grep -qx "$1"
}

missing=""
for name in "$@"; do
    for package in $(packages_of "$name"); do
        case " $missing " in *" $package "*) continue ;; esac
        installed "$package" || missing="$missing $package"
    done
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
