# The tests' fetch command: "$1" is the file to write, "$2" (the URL) says
# how the download goes.
case "$2" in
complete) echo whole > "$1" ;;
brief) sleep 0.2; echo whole > "$1" ;;
partial) echo half > "$1"; exit 1 ;;
nofile) ;;
errorpage) echo '<h1>404</h1>' > "$1"; exit 1 ;;
directory) mkdir "$1" ;;
endless) while :; do printf 0123456789; done > "$1" ;;
stall) echo some > "$1"; exec sleep 30 ;;
trickle) while :; do printf 0123456789; sleep 0.1; done > "$1" ;;
steady) for i in $(seq 15); do head -c 4096 /dev/zero; sleep 0.1; done > "$1" ;;
group) sleep 30 & echo $! > "$1.child"; printf x > "$1"; wait ;;
setsid) setsid sleep 30 & echo $! > "$1.child"; printf x > "$1"; wait ;;
deaf) trap '' TERM; printf x > "$1"; while :; do sleep 0.1; done ;;
chatty) head -c 524288 /dev/zero | tr '\0' . >&2; echo whole > "$1" ;;
mib) head -c 1048576 /dev/zero > "$1" ;;
mib+1) head -c 1048577 /dev/zero > "$1" ;;
append) echo " and more" >> "$1" ;;
esac
