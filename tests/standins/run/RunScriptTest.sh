#!/usr/bin/env bash
# scripts/run as the tests start it (--build-dir): without a display, or with a state folder it
# cannot write, it says so in one line and starts nothing; on a virtual display it starts the three
# programs, refuses a second run in the same state folder and names the first, outlives a server
# that ends until the client ends, and when the client ends nothing it started is left; with
# --second the two windows lie side by side.
#   RunScriptTest.sh <scripts/run> <build folder>
set -euo pipefail
run=$1 build=$(cd "$2" && pwd -P)
work=$(mktemp -d "$build/run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
settings=$work/deployment.ini

# The build's programs that carry this run's settings file in their environment: those the run
# started (the virtual display and its helpers are xvfb-run's, which ends them in its own time).
started() {
    local pid exe
    for pid in $(grep -l -s -F -a "RUVO_SETTINGS=$settings" /proc/[0-9]*/environ | cut -d/ -f3); do
        exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
        [[ $exe == "$build"/* ]] && echo "$pid:${exe##*/}"
    done
    return 0
}
# Waits for a line in a file while the process lives; false after a minute.
wait_line() {
    for _ in $(seq 600); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        kill -0 "$3" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

out=$(RUVO_SETTINGS=$settings env -u DISPLAY -u WAYLAND_DISPLAY "$run" --build-dir "$build" \
    --state-dir "$work/none" 2>&1) && { echo "a run without a display succeeded"; exit 1; }
if [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] || [[ $out != "run: no display"* ]]; then
    echo "without a display: $out"
    exit 1
fi
[ -z "$(started)" ] || { echo "without a display it started $(started)"; exit 1; }

# A state folder that cannot be made: one line before anything starts (the display is not tried
# yet).
touch "$work/file"
out=$(RUVO_SETTINGS=$settings DISPLAY=:99999 "$run" --build-dir "$build" \
    --state-dir "$work/file/state" 2>&1) && { echo "a run with no state folder succeeded"; exit 1; }
if [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] || [[ $out != "run: the state folder $work/file/state cannot be written"* ]]; then
    echo "with a state folder it cannot write: $out"
    exit 1
fi
[ -z "$(started)" ] || { echo "without a state folder it started $(started)"; exit 1; }

command -v xvfb-run >/dev/null || exit 77
RUVO_SETTINGS=$settings xvfb-run -a "$run" --build-dir "$build" --state-dir "$work/state" \
    >"$work/run.log" 2>&1 &
runner=$!
if ! wait_line "$work/run.log" 'sits at chair 0' $runner; then
    cat "$work/run.log"
    exit 1
fi
hall_log=$work/state/hall-1001.log
client=$(sed -n 's/^started pid=\([0-9]*\)$/\1/p' "$hall_log")
running=$(started)
for program in standin-server standin-hall ruvo; do
    [[ $running == *":$program"* ]] || { echo "$program is not running: $running"; exit 1; }
done

# A second run in the same state folder names the first and leaves its logs alone.
first=$(cat "$work/state/run.pid")
before=$(md5sum "$work/state/"*.log)
out=$(RUVO_SETTINGS=$settings DISPLAY=:99999 "$run" --build-dir "$build" --state-dir "$work/state" \
    2>&1) && { echo "a second run in the same state folder succeeded"; exit 1; }
if [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] || [[ $out != "run: another run (pid $first) uses $work/state"* ]]; then
    echo "a second run: $out"
    exit 1
fi
[ "$(md5sum "$work/state/"*.log)" = "$before" ] || { echo "the second run wrote the logs"; exit 1; }

# The server ends: the run waits for the client, which shows its own notice.
server=$(started | sed -n 's/^\([0-9]*\):standin-server$/\1/p')
kill -KILL "$server"
if ! wait_line "$work/run.log" '^run: the server ended' $runner; then
    cat "$work/run.log"
    exit 1
fi
kill -0 "$client" 2>/dev/null || { echo "the client ended with the server"; exit 1; }
kill -0 $runner || { echo "the run ended before the client"; cat "$work/run.log"; exit 1; }
kill -TERM "$client"
wait $runner || true
grep -q '^run: ended (status 143)$' "$work/run.log" || { cat "$work/run.log"; exit 1; }
left=$(started)
[ -z "$left" ] || { echo "left behind: $left"; exit 1; }

# With a second client the two windows lie side by side, each half the screen wide.
command -v xdotool >/dev/null || exit 77
# The clients draw on the display itself, whatever the tests set for Qt.
RUVO_SETTINGS=$settings env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x900x24" "$run" \
    --build-dir "$build" --state-dir "$work/second" --second >"$work/second.log" 2>&1 &
runner=$!
if ! wait_line "$work/second.log" 'sits at chair 2' $runner; then
    cat "$work/second.log"
    exit 1
fi
# The x of the user's window on the run's display.
window_x() {
    local pid environ window
    pid=$(sed -n 's/^started pid=\([0-9]*\)$/\1/p' "$work/second/hall-$1.log")
    environ=$(tr '\0' '\n' <"/proc/$pid/environ" | grep -E '^(DISPLAY|XAUTHORITY)=') || return 0
    window=$(env $environ xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)
    [ -n "$window" ] && env $environ xdotool getwindowgeometry --shell "$window" | sed -n 's/^X=//p'
    return 0
}
placed=""
for _ in $(seq 100); do
    placed="$(window_x 1001) $(window_x 1002)"
    [ "$placed" = "0 800" ] && break
    sleep 0.1
done
[ "$placed" = "0 800" ] || { echo "the windows lie at x $placed"; exit 1; }
kill -TERM "$(sed -n 's/^started pid=\([0-9]*\)$/\1/p' "$work/second/hall-1001.log")"
wait $runner || true
left=$(started)
[ -z "$left" ] || { echo "left behind: $left"; exit 1; }
echo "no display or state folder: one line; one run a state folder; a run outlives its server" \
    "and ends all it started; a second client's window beside the first"
