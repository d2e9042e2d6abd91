#!/bin/sh
# Start-up cost of a batch job: `korvelgui empty.tcl` beside `tclsh empty.tcl`
# (hyperfine, 10 runs each), then the split of one start-up from its trace
# lines (configuration, dialog load, kernel, display, geometry store).
#
#   bench/startup_bench.sh [build directory]     (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
program=$build/app/korvelgui
[ -x "$program" ] || { echo "no $program: build the target korvelgui first" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "hyperfine is not installed (scripts/setup)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: > "$work/empty.tcl"
mkdir "$work/home" "$work/tmp"
export KORVEL_ROOT="$root" HOME="$work/home" TEMP="$work/tmp" LIBGL_ALWAYS_SOFTWARE=1
unset KORVEL_INI_FILE KORVEL_RT KORVEL_RT_PROFILE KORVEL_DIALOG LOCAL_DIR || true

hyperfine --warmup 2 --runs 10 -N \
  "$program $work/empty.tcl" \
  "tclsh $work/empty.tcl"

echo
echo "Start-up split of one run (ms):"
rm -f "$work"/tmp/korvel_*
KORVEL_TRACE_LEVELS=3 "$program" "$work/empty.tcl" 2> /dev/null
grep -h '\[ST\]' "$work"/tmp/korvel_stderr_*.log | sed 's/^.*\[ST\] /  /'
