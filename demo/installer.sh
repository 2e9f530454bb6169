#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Plays the phone's installer in the demo: checks the package file given as
# argument (a gzip tar holding one folder with a VERSION file) and unpacks
# that folder into demo/run/installed/, replacing an older copy. Says what it
# did on standard output and in installed/install.log.
set -u
package=${1:?usage: installer.sh PACKAGE-FILE}
installed=${DEMO_RUN_DIR:-$(cd "$(dirname "$0")" && pwd)/run}/installed
mkdir -p "$installed"

report() {
    echo "installer: $*"
    echo "$(date '+%Y-%m-%d %H:%M:%S') $*" >>"$installed/install.log"
}

fail() {
    report "refused $package: $*"
    exit 1
}

[ -f "$package" ] || fail "no such file"
names=$(tar -tzf "$package" 2>/dev/null) || fail "not a gzip tar archive"
[ -n "$names" ] || fail "empty archive"
tar -tvzf "$package" 2>/dev/null | grep -q '^[^-d]' &&
    fail "holds something other than files and folders"
top=${names%%/*}
case "$top" in "" | . | ..) fail "no package folder at the top" ;; esac
printf '%s\n' "$names" | grep -q '\(^\|/\)\.\.\(/\|$\)' && fail "a path climbs out with .."
[ "$(printf '%s\n' "$names" | cut -d/ -f1 | sort -u | wc -l)" -eq 1 ] ||
    fail "more than one folder at the top"
version=$(tar -xzOf "$package" "$top/VERSION" 2>/dev/null) || fail "no $top/VERSION"

work=$(mktemp -d "$installed/.unpack.XXXXXX") || fail "cannot unpack into $installed"
trap 'rm -rf "$work"' EXIT
tar -xzf "$package" -C "$work" --no-same-owner || fail "cannot unpack"
rm -rf "${installed:?}/$top"
mv "$work/$top" "$installed/$top" || fail "cannot move into $installed"
files=$(find "$installed/$top" -type f | wc -l)
report "installed $top $version ($files files) into $installed/$top"
