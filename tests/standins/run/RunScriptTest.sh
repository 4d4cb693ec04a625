#!/usr/bin/env bash
# scripts/run as the tests start it (--build-dir): without a display it says so in one line and
# starts nothing; on a virtual display it starts the three programs, and when the client ends
# nothing it started is left.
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
kill -TERM "$client"
wait $runner || true
grep -q '^run: ended (status 143)$' "$work/run.log" || { cat "$work/run.log"; exit 1; }
left=$(started)
[ -z "$left" ] || { echo "left behind: $left"; exit 1; }
echo "no display: one line; a run ends all it started"
