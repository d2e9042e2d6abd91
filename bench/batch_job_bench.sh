#!/bin/sh
# Cost of the shipped batch job: `scripts/run-job examples/seated_reach.tcl`
# (hyperfine, 5 runs) beside its peer, the same study through the kernel's C
# interface in one process (bench/batch_job_peer); then one job split by
# phase: start-up, manikin, posture (task, computation, head move), data
# sets, model-data export, reports, picture, shutdown.  Everything runs on
# one core (taskset -c 0) when taskset is installed.
#
#   bench/batch_job_bench.sh [build directory]     (default: build)
#
# The phases come from a wrapper job that marks the time (Tcl clock) when the
# first command of each phase is entered and then runs the example; start-up
# is from the start of run-job to the first mark (the trace lines of the
# program's own start-up steps are listed below it), shutdown from the last
# command to the end of run-job.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=$build/app/korvelgui
peer=$build/bench/batch_job_peer
[ -x "$program" ] || { echo "no $program: build the target korvelgui first" >&2; exit 1; }
[ -x "$peer" ] || { echo "no $peer: build the target batch_job_peer first" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "hyperfine is not installed (scripts/setup)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KORVEL_BUILD_DIR="$build"

# One core: both run pinned to the first CPU when taskset is there.
one=""
command -v taskset > /dev/null && one="taskset -c 0"

hyperfine --warmup 1 --runs 5 -N \
  "$one $root/scripts/run-job $root/examples/seated_reach.tcl $work/job" \
  "$one $peer"

cat > "$work/phases.tcl" << 'TCL'
# Marks the time at the first command of every phase, then runs the example.
set ::phase ""
proc ::mark {phase args} {
  if {$phase ne $::phase} {
    set ::phase $phase
    puts "PHASE $phase [clock microseconds]"
  }
}
foreach {phase commands} {
  manikin {CreateManikinFromTypology}
  posture {FixHPoint FixManPoint DefineFixationRestriction CalculatePosture GetJointID MoveJoint
    GetJointAngles}
  datasets {SaveRestrictionsSetNew SavePostureSetNew SaveBodyDimensionsSetNew}
  reports {AutoAnalysisClear AutoAnalysisSetTxtOutputFormat AutoAnalysisSetFilename
    AutoAnalysisUseHeader AutoAnalysisUseBodyDimensions AutoAnalysisUseRestrictions
    AutoAnalysisUseAllBP AutoAnalysisUseComfort AutoAnalysisRunAll AutoAnalysisGenResults}
  export {ExportExp}
  picture {DumpWorkspaces}
} {
  foreach c $commands { trace add execution $c enter [list ::mark $phase] }
}
source $env(KORVEL_EXAMPLE)
puts "PHASE end [clock microseconds]"
TCL

echo
echo "Phases of one job (ms):"
start=$(date +%s%6N)
KORVEL_EXAMPLE="$root/examples/seated_reach.tcl" KORVEL_TRACE_LEVELS=3 \
  $one "$root/scripts/run-job" "$work/phases.tcl" "$work/phases" > /dev/null 2>&1
stop=$(date +%s%6N)
grep -h '^PHASE ' "$work"/phases/korvel_stdout_*.log |
  awk -v start="$start" -v stop="$stop" '
    { name[NR] = $2; at[NR] = $3 }
    END {
      printf "  %-10s %8.1f\n", "start-up", (at[1] - start) / 1000
      for (i = 1; i < NR; ++i) total[name[i]] += (at[i + 1] - at[i]) / 1000
      for (i = 1; i < NR; ++i) if (!(name[i] in shown)) {
        shown[name[i]] = 1
        printf "  %-10s %8.1f\n", name[i], total[name[i]]
      }
      printf "  %-10s %8.1f\n", "shutdown", (stop - at[NR]) / 1000
      printf "  %-10s %8.1f\n", "whole", (stop - start) / 1000
    }'
echo "Program start-up steps (ms):"
grep -h '\[ST\]' "$work"/phases/korvel_stderr_*.log | sed 's/^.*\[ST\] /  /'
echo "Peer (one process, kernel calls only):"
$one "$peer" | grep '^kernel'
