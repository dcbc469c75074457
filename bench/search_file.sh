#!/usr/bin/env bash
# (Output goes through a pipe: grep stops at the first match when it writes to /dev/null.)
# Times a whole-file search through the editor's buffer and pattern engine against grep -c,
# side by side in one hyperfine run, on a file of about 1 GB of real C source. With PREVIOUS
# set to the search_file of an earlier build, that build runs in the same hyperfine run too.
# Before timing, each editor build prints how its time splits into loading the file and
# searching it (medians of RUNS runs).
#
#   [PREVIOUS=OLD_TOOL] [JSON=FILE] bench/search_file.sh FILE [BUILD_DIR]   (Release, -DCODALITH_BENCH=ON)
#   make FILE for example by concatenating a source tree's .c files (never commit it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
file=$1
build=${2:-$root/build-bench}
tool=$build/bench/search_file
previous=${PREVIOUS:-}
[ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
runs=${RUNS:-3}
echo "matching lines: grep $(grep -c mutex_lock "$file"), editor $("$tool" mutex_lock "$file")" >&2
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The median load and search phases of RUNS runs of one build.
phases() {
  local out
  out=$(for _ in $(seq "$runs"); do "$1" --phases mutex_lock "$file" 2>&1 >/dev/null; done)
  echo "load $(awk '{ print $2 }' <<<"$out" | median) s," \
    "search $(awk '{ print $5 }' <<<"$out" | median) s (medians of $runs)"
}
echo "editor phases: $(phases "$tool")" >&2
echo "editor line by line: $("$tool" --by-lines --phases mutex_lock "$file" 2>&1 >/dev/null)" >&2
extra=()
# JSON=FILE keeps every run's time (hyperfine --export-json), for medians.
[ -n "${JSON:-}" ] && extra+=(--export-json "$JSON")
if [ -n "$previous" ]; then
  echo "previous build phases: $(phases "$previous")" >&2
  extra+=(-n "previous word" "'$previous' mutex_lock '$file' | cat"
    -n "previous folded word" "'$previous' --fold MUTEX_LOCK '$file' | cat")
fi
hyperfine --warmup 1 --runs "$runs" \
  -n "grep -c word" "grep -c mutex_lock '$file' | cat" \
  -n "editor word" "'$tool' mutex_lock '$file' | cat" \
  -n "grep -ci word" "grep -ci MUTEX_LOCK '$file' | cat" \
  -n "editor folded word" "'$tool' --fold MUTEX_LOCK '$file' | cat" \
  "${extra[@]}"
