#!/usr/bin/env bash
# One lookup as a whole process, side by side in one hyperfine run: `codalith --lookup` of this
# build, of an earlier build, and `global -x`, the same name for each; medians and ratios.
#
#   bench/lookup_process.sh CODALITH PREVIOUS TREE [NAME] [PROJECT]
#     CODALITH  the codalith executable of a Release build
#     PREVIOUS  the codalith executable of the build to compare with
#     TREE      the source tree with its GTAGS and the project (made by bench/lookup.sh)
#     NAME      the name looked up (default kmalloc); PROJECT its project (default KERNEL)
#
# The program directory is $CODALITH_HOME (default: TREE/.codalith-bench, as bench/lookup.sh).
# RUNS=200 sets the timed runs of each command.
set -euo pipefail
ours=$(realpath "$1")
previous=$(realpath "$2")
tree=$(realpath "$3")
name=${4:-kmalloc}
project=${5:-KERNEL}
export CODALITH_HOME=${CODALITH_HOME:-$tree/.codalith-bench}
cd "$tree"
json=$(mktemp)
trap 'rm -f "$json"' EXIT
hyperfine -N -w 20 -r "${RUNS:-200}" --export-json "$json" \
  -n "codalith (this build)" "$ours --batch -p $project --lookup $name" \
  -n "codalith (previous)" "$previous --batch -p $project --lookup $name" \
  -n "global -x" "global -x $name" > /dev/null
python3 - "$json" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))["results"]
base = rows[0]["median"]
print(f"{'command':<24} {'median ms':>10} {'x this build':>13}")
for r in rows:
    print(f"{r['command']:<24} {r['median'] * 1000:>10.2f} {r['median'] / base:>13.2f}")
PY
