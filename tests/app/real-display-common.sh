# Sourced by the real-display tests: checks what they need, starts an Xvfb display of its own, points
# HOME, XDG_* and TMPDIR at a scratch folder and gives the helpers every scenario uses. The caller sets
# `program`, `build` and `prefix` first, and `screen_size` for a screen other than 1400x900; `$scratch`
# holds the program's log and is removed on exit, as are the processes in `helper_pids` (a window manager,
# a compositor) that a scenario starts.
# shellcheck shell=bash
missing=()
for tool in Xvfb xdotool import; do command -v "$tool" >/dev/null || missing+=("$tool"); done
[ -x "$prefix/bin/magick" ] || missing+=("$prefix/bin/magick")
if [ ${#missing[@]} -gt 0 ]; then
    echo "real-display-test: missing ${missing[*]} (scripts/install-deps installs them)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi

scratch=$(mktemp -d)
app_pid= xvfb_pid= helper_pids=
cleanup() {
    for pid in $app_pid $helper_pids $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "real-display-test: $*"
    [ -f "$scratch/program.log" ] && { echo "--- program output"; cat "$scratch/program.log"; }
    # A program still running when a scenario gives up is stuck somewhere: where, thread by thread.
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null && command -v gdb >/dev/null; then
        echo "--- the program's threads"
        timeout 30 gdb -batch -nx -p "$app_pid" -ex "thread apply all bt 30" 2>&1 |
            grep -E '^(Thread|#)' || true
    fi
    exit 1
}
# Polls a condition (a command) every 0.1 s for at most $1 seconds.
wait_for() {
    local seconds=$1
    shift
    for _ in $(seq 1 $((seconds * 10))); do
        "$@" && return 0
        [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null || fail "quorvelle ended early"
        sleep 0.1
    done
    return 1
}

# The server picks a free display number itself and writes it once it accepts connections, so test
# runs side by side never race for a number (as `xvfb-run -a` does).
Xvfb -displayfd 3 -screen 0 "${screen_size:-1400x900}x24" -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
display_ready() { [ -s "$scratch/display" ] && kill -0 "$xvfb_pid" 2>/dev/null; }
wait_for 20 display_ready || { cat "$scratch/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=:$(head -n 1 "$scratch/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
       XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime TMPDIR=$scratch/tmp
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A desktop session's bus would be here; none runs in a scenario, so Qt's bus connection fails at once.
# Left unset, libdbus forks its autolaunch helper, and a child forked from the sanitizer build's
# threads can hang before it runs, holding the program in its first menu bar for ever.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
# The program's own log lines on its error output.
export QT_LOGGING_RULES="com.harvik.Quorvelle.*.info=true"

program_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null || true; }
main_windows() { xdotool search --onlyvisible --name '^Quorvelle$' 2>/dev/null || true; }
first_window() { window=$(main_windows | head -n 1); [ -n "$window" ]; }
welcome_sheet() { sheet=$(xdotool search --onlyvisible --name '^Welcome to Quorvelle$' 2>/dev/null | head -n 1); [ -n "$sheet" ]; }
no_welcome_sheet() { ! welcome_sheet; }
log_says() { grep -qF "$1" "$scratch/program.log"; }

# How many working steps the program has stored (it writes the settings file on every change).
stored_step_count() {
    python3 - "$XDG_CONFIG_HOME/Quorvelle/defaults.json" <<'EOF'
import json, sys
try:
    stored = json.load(open(sys.argv[1])).get("com.harvik.quorvelle.currentPipeline.v1")
except (OSError, ValueError):
    stored = None
print(len(json.loads(stored)["actions"]) if stored else 0)
EOF
}
# Every step kind from the Library's search into the main window `$window`: Add Step (Ctrl+Shift+A),
# the kind's name, Down and Return.
add_every_step_kind() {
    library_popup() { program_windows | sort | comm -13 "$scratch/windows-before" - | head -n 1; }
    library_open() { [ -n "$(library_popup)" ]; }
    library_closed() { ! library_open; }
    local kind
    count=0
    for kind in "Resize Image" "Convert Image" "Optimize Image" "Strip Metadata" "Rename" "Rotate Pages" \
                "Compress PDF" "PDF to Text" "Convert Video" "Convert Audio"; do
        timeout 10 xdotool windowfocus --sync "$window" || fail "the main window did not take the keyboard"
        program_windows | sort >"$scratch/windows-before"
        xdotool key --clearmodifiers ctrl+shift+a
        wait_for 10 library_open || fail "Ctrl+Shift+A did not open the Library"
        sleep 0.3 # the search field takes the keys once the popup is up
        xdotool type --delay 30 "$kind"
        xdotool key --delay 150 Down Return
        wait_for 10 library_closed || fail "Return in the Library's search did not add $kind and close it"
        count=$((count + 1))
        counted() { [ "$(stored_step_count)" = "$count" ]; }
        wait_for 5 counted || fail "after \"$kind\" the program stores $(stored_step_count) steps, not $count"
    done
}
