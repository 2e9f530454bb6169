#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The demo: builds Bundor and bundor-repo (nothing else, in demo/run/build/
# unless BUILD_DIR names a build), installs them into demo/run/bundor/,
# serves the demo repository on 127.0.0.1 over HTTP and FTP and starts
# Bundor in a window on it (on Xvfb when there is no display). Packages it
# installs land in demo/run/installed/. The servers stop when Bundor exits;
# Ctrl+C stops Bundor, then the servers and the virtual display. The demo's
# own messages go to standard error; Bundor's standard input and output are
# the script's (for -remote). DEMO_RUN_DIR moves demo/run/ elsewhere.
set -eu
# Started in the background of a script, the demo inherits SIGINT ignored,
# which no shell can trap: Ctrl+C (or kill -INT) must still end it.
ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status 2>/dev/null)
if [ $((0x${ignored:-0} & 2)) -ne 0 ]; then
    exec env --default-signal=INT sh "$0" "$@"
fi
demo=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$demo")
run=${DEMO_RUN_DIR:-$demo/run}
export DEMO_RUN_DIR="$run"
started=$(date +%s.%N)
# --slow: a little under GPRS's 5 KB/s.
slow_rate=4096

usage="usage: demo/run.sh [--update] [--slow] [--afresh] [--until-window] [-- BUNDOR_OPTION...]
Builds Bundor and bundor-repo, serves the signed demo repository on 127.0.0.1
over HTTP and FTP and starts Bundor on it (on a virtual display without one).
  --update        serves the repository's next release, where \"hello\" is 1.1
  --slow          serves it over HTTP at $slow_rate bytes a second, with packages of
                  some 32 KiB, so that downloads, Hide and the queue can be watched
  --afresh        forgets what earlier runs installed (Bundor's record and
                  demo/run/installed/), which are kept otherwise
  --until-window  stops once Bundor's window is up and says how long that took
  -- BUNDOR_OPTION...  the rest goes to Bundor (-- -remote: its remote control)
  --help          this text"
. "$top/tools/usage.sh"
answer_help "$@"
update=""
large=""
afresh=""
until_window=""
while [ $# -gt 0 ]; do
    case $1 in
    --update) update=--update ;;
    --slow) large=--large ;;
    --afresh) afresh=1 ;;
    --until-window) until_window=1 ;;
    --)
        shift
        break
        ;;
    *) refuse "unknown option $1" ;;
    esac
    shift
done
# What Bundor takes: the script's standard input, and its standard output,
# which the demo's own messages (the build's among them) leave alone.
exec 3<&0 4>&1 1>&2

# Everything the demo needs is installed before anything starts.
sets=demo
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    sets="$sets demo-headless"
elif [ -z "${DISPLAY:-}" ]; then
    sets="$sets demo-wayland"
fi
# shellcheck disable=SC2086
"$top/tools/deps.sh" build $sets

# The program and the tool only: no tests in a build of the demo's own, with
# Ninja, which compiles a library's files while the ones below it still link,
# and Qt's common headers read once (half the compiler's work).
build=${BUILD_DIR:-$run/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DBUNDOR_PRECOMPILE_QT=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target Bundor bundor-repo

prog=$run/bundor
repo=$run/repo
# The program directory keeps Bundor's record of installed packages
# (installed.state) from one run to the next, unless --afresh.
if [ -n "$afresh" ]; then
    rm -rf "$prog" "$run/installed" "$run/ports"
fi
rm -rf "$repo" "$run/runtime"
mkdir -p "$run/installed"
# Qt wants a runtime directory only its user can enter; a desktop session has one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    mkdir -m 700 "$run/runtime"
    XDG_RUNTIME_DIR=$run/runtime
    export XDG_RUNTIME_DIR
fi
cmake --install "$build" --prefix "$prog" >/dev/null
# shellcheck disable=SC2086
/usr/bin/python3 "$demo/make-repo.py" "$repo" $update $large --sign "$build/src/repo/bundor-repo" >&2
# The demo's Bundor trusts the demo key, so the demo repository is a signed one.
mkdir -p "$prog/keys"
cp "$demo/demo.pub" "$prog/keys/"

pids=""
bundor=""
xvfb=""
# Bundor first: it needs the display and the servers until it has ended.
# The virtual display ends by itself once its last client has gone
# (-terminate); killed while Bundor's connection still closed, it had a
# client say "X connection to :0 broken".
stop() {
    if [ -n "$bundor" ]; then
        kill "$bundor" 2>/dev/null || true
        wait "$bundor" 2>/dev/null || true
    fi
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    tries=0
    while [ -n "$xvfb" ] && kill -0 "$xvfb" 2>/dev/null && [ "$tries" -lt 30 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A free port on 127.0.0.1: the one given when it is free, else any.
free_port() {
    /usr/bin/python3 -c 'import socket, sys
def bound(port):
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        probe.bind(("127.0.0.1", port))
        return probe.getsockname()[1]
try:
    print(bound(int(sys.argv[1])))
except (IndexError, ValueError, OSError):
    print(bound(0))' "$@"
}

# The servers keep their ports from one start to the next: Bundor records
# installed packages by the server's URL.
kept_port() {
    free_port "$(sed -n "s/^$1=//p" "$run/ports" 2>/dev/null)"
}

# Waits until the server at the base URL hands out the repository's listing.
wait_for() {
    tries=0
    until busybox wget -q -O /dev/null "$1/E2.list" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -gt 150 ]; then
            echo "demo: $1 does not answer" >&2
            exit 1
        fi
        sleep 0.1
    done
}

http_port=$(kept_port http)
http=http://127.0.0.1:$http_port
# The repository's web page (the http server's index) gives the line that adds it.
"$build/src/repo/bundor-repo" html "$repo" --url "$http" >/dev/null
if [ -n "$large" ]; then
    /usr/bin/python3 "$demo/throttled-http.py" "$repo" "$http_port" "$slow_rate" &
else
    busybox httpd -f -p "127.0.0.1:$http_port" -h "$repo" &
fi
pids="$pids $!"
ftp_port=$(kept_port ftp)
printf 'http=%s\nftp=%s\n' "$http_port" "$ftp_port" >"$run/ports"
ftp=ftp://127.0.0.1:$ftp_port
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$ftp_port" -d "$repo" >"$run/ftp.log" 2>&1 &
pids="$pids $!"
wait_for "$http"
wait_for "$ftp"

# The third server is one that nobody answers at.
printf '%s\n' "$http" "$ftp" "http://127.0.0.1:$(free_port)/nowhere" >"$prog/server.ini"
# The program puts the installer's path into the command as written, so it is quoted here.
installer=$(printf '%s' "$demo/installer.sh" | sed "s/'/'\\\\''/g")
cat >"$prog/Bundor.cfg" <<EOF
# The demo's settings: demo/installer.sh plays the phone's installer.
[Setting]
WgetLine = busybox wget -O %1 %2
InstallerLine = '$installer' %1
Language =
EOF

echo "demo: serving $repo at $http${large:+ ($slow_rate bytes a second)} and $ftp"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    # A session of its own: Ctrl+C in the terminal would end the X server
    # under Bundor's feet; it is stopped after Bundor instead.
    setsid Xvfb -terminate -displayfd 1 -screen 0 240x320x24 -nolisten tcp >"$run/display" \
        2>"$run/xvfb.log" &
    xvfb=$!
    tries=0
    until grep -q '^[0-9]' "$run/display" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -gt 150 ]; then
            echo "demo: Xvfb did not start:" >&2
            cat "$run/xvfb.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    DISPLAY=:$(head -n 1 "$run/display")
    QT_QPA_PLATFORM=xcb
    export DISPLAY QT_QPA_PLATFORM
    cat <<EOF
demo: there is no display, so Bundor runs on the virtual display $DISPLAY (Xvfb).
      Look at it:   DISPLAY=$DISPLAY import -window root shot.png
      Press keys:   DISPLAY=$DISPLAY xdotool key Down Return   (F1 menu, F2 right soft key, F3 back)
      Watch it live: x11vnc -display $DISPLAY -localhost, then a VNC viewer on
                     127.0.0.1:5900 (from another machine: ssh -L 5900:127.0.0.1:5900)
      Ctrl+C ends the demo.
EOF
fi
echo "demo: installed packages go to $run/installed"
if [ -n "$until_window" ]; then
    # The remote control answers once the window is up; the end of its input quits.
    echo dump | "$prog/Bundor" -remote "$@" >/dev/null
    echo "demo: the window was up after $(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $started }") s"
    exit 0
fi
# In the background, so that the shell's traps run at once on Ctrl+C.
"$prog/Bundor" "$@" <&3 >&4 &
bundor=$!
status=0
wait "$bundor" || status=$?
bundor=""
echo "demo: Bundor ended with status $status; stopping the servers"
exit "$status"
