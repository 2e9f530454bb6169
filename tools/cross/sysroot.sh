#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes an armel sysroot in $1 from Debian's armel packages: apt's own resolver
# with a private configuration (armel only, an empty dpkg status, its own
# lists and cache) picks the closure of the packages below, each is unpacked
# with dpkg -x and absolute symlinks are made relative so that they point
# inside the sysroot. Multiarch on the host cannot do it: the host's updated
# libraries have no armel builds of the same version.
#
# Made once: a stamp holding this script's checksum says the sysroot is
# complete and current.
set -e
sysroot=$1
here=$(cd "$(dirname "$0")" && pwd)
stamp="$sysroot/.bundor-sysroot"
want=$(cat "$here/sysroot.sh" "$here/pidfd-probe.c" | sha256sum | cut -d' ' -f1)
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && exit 0

packages="qt6-base-dev qt6-qpa-plugins libsodium-dev libssl-dev zlib1g-dev libc6-dev libstdc++-12-dev"
# Pulled in by the development packages but used by nothing that is built or
# run here: GL drivers, the compilers behind them, interpreters.
unwanted='libgl1-mesa-dri|mesa-.*|libllvm.*|libclang.*|perl|perl-base|perl-modules-.*|libperl.*|python3.*|libpython3.*'

rm -rf "$sysroot" "$sysroot.apt"
apt="$sysroot.apt"
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/etc/preferences.d" "$apt/debs"
: >"$apt/status"
cat >"$apt/etc/sources.list" <<EOF
deb [arch=armel signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb [arch=armel signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
EOF
# The host's apt.conf.d stays in force (proxies, validity checks); only
# what names packages, architectures and state is replaced.
private_apt() {
    apt-get -q -o APT::Architecture=armel -o APT::Architectures::=armel \
        -o Dir::Etc::SourceList="$apt/etc/sources.list" -o Dir::Etc::SourceParts=/nonexistent \
        -o Dir::Etc::Preferences=/nonexistent -o Dir::Etc::PreferencesParts="$apt/etc/preferences.d" \
        -o Dir::State::Lists="$apt/lists" -o Dir::State::status="$apt/status" \
        -o Dir::Cache="$apt" -o Dir::Cache::Archives="$apt/archives" \
        -o APT::Install-Recommends=false -o APT::Install-Suggests=false -o Debug::NoLocking=true -o APT::Sandbox::User=root "$@"
}
private_apt update
# The resolver's closure, as name=version, less what is not wanted.
# shellcheck disable=SC2086
closure=$(private_apt install -s $packages | sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1=\2/p' |
    grep -Ev "^($unwanted)=")
echo "Sysroot: $(echo "$closure" | wc -l) armel packages"
# shellcheck disable=SC2086
(cd "$apt/debs" && private_apt download $closure >/dev/null)
mkdir -p "$sysroot"
for deb in "$apt/debs"/*.deb; do
    dpkg -x "$deb" "$sysroot"
done

# Absolute links point at the host; make each relative to its own folder.
find "$sysroot" -type l | while read -r link; do
    target=$(readlink "$link")
    case "$target" in
    /*) ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link" ;;
    esac
done

# The emulator passes Qt's pidfd probe to the host kernel but then rejects
# clone(CLONE_PIDFD), so no QProcess could start. A preload library read by
# the armel loader alone answers the probe as an older kernel would.
mkdir -p "$sysroot/usr/lib/bundor-cross"
arm-linux-gnueabi-gcc -O2 -shared -fPIC --sysroot="$sysroot" -o "$sysroot/usr/lib/bundor-cross/pidfd-probe.so" \
    "$here/pidfd-probe.c" -ldl
echo /usr/lib/bundor-cross/pidfd-probe.so >"$sysroot/etc/ld.so.preload"

rm -rf "$apt"
echo "$want" >"$stamp"
