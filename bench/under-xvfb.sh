#!/bin/bash
# Runs a window benchmark on a display of its own: an Xvfb that picks a free display number itself
# (-displayfd, so runs side by side never race for one) and Qt's xcb platform.
#   bench/under-xvfb.sh build/bench/MainWindowBench [BENCHMARK ARGUMENTS…]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BENCHMARK [ARGUMENTS…]" >&2; exit 2; }
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 200); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
mkdir -m 700 "$scratch/runtime"
DISPLAY=:$(head -n 1 "$scratch/display") QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$scratch/runtime \
    DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/runtime/bus "$@"
