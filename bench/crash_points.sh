#!/usr/bin/env bash
# Crash test of the project database: a build or a synchronization killed at any write must
# recover to exactly the symbols of a clean build.
#
#   bench/crash_points.sh CODALITH TREE POINTS [WORK]
#     CODALITH  the program (any build; a Release build for large trees)
#     TREE      a source tree (for example the kernel's fs/, or a small fixture)
#     POINTS    kill points for each of the two phases below
#     WORK      scratch folder (default: temporary, removed at the end)
#
# The kill is the program's own test seam: with CODALITH_TEST_CRASH_AFTER_WRITES=N it ends
# (status 86) when it is about to make write N + 1, leaving on disk exactly what a kill at
# that moment leaves. The writes of a clean run are counted first, and the kill points are
# spread evenly over them.
#
#   1. `--new-project P --add-tree TREE` killed at each point, then `-p P -ub` (which rebuilds
#      the project and finishes the build): its --symbol-list must equal a clean build's.
#   2. The tree edited (five lines inserted at the top of every seventh file, one function
#      added to every eleventh); `-p P -ub` from the database of before the edit, killed at
#      each point, then `-p P -ub` again: its --symbol-list must equal a clean build of the
#      edited tree.
#
# ORLBUFS (the page cache's size in kilobytes) is passed on: a small cache hands pages to the
# disk all through the run, in the order it evicts them, instead of at the flushes alone.
#
# Prints one line per kill point that went wrong and a summary; exits 1 when any did.
set -euo pipefail
codalith=$(realpath "$1")
src=$(realpath "$2")
points=$3
if [ -n "${4:-}" ]; then
  work=$(realpath -m "$4")
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/codalith-crash-XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
export CODALITH_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$CODALITH_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
tree=$work/tree
rm -rf "$tree"
cp -a "$src" "$tree"
cd "$work"

run() { "$codalith" --batch "$@" 2>> "$work/stderr.log"; }
# The writes of a run that was not killed.
counted() {
  CODALITH_TEST_CRASH_AFTER_WRITES=999999999999 "$codalith" --batch "$@" 2> "$work/count.log" || true
  sed -n 's/^test crash point: \([0-9]*\) writes$/\1/p' "$work/count.log" | tail -1
}
symbols() { "$codalith" --batch -p "$1" --symbol-list | tail -n +2 | LC_ALL=C sort; }
killed() {  # LIMIT ARGS...
  local limit=$1 status=0
  shift
  CODALITH_TEST_CRASH_AFTER_WRITES=$limit "$codalith" --batch "$@" 2>> "$work/stderr.log" || status=$?
  echo "$status"
}

bad=0
total=0
check() {  # PHASE POINT EXPECTED-LIST PROJECT
  local got
  total=$((total + 1))
  if ! got=$(symbols "$4"); then
    echo "$1 kill at write $2: --symbol-list failed"
    bad=$((bad + 1))
    return
  fi
  if ! diff -q <(printf '%s\n' "$got") "$3" > /dev/null; then
    echo "$1 kill at write $2: $(diff <(printf '%s\n' "$got") "$3" | grep -c '^[<>]') lines differ"
    bad=$((bad + 1))
  fi
}

# A warm-up run makes the program directory (the Base project) so that every later run
# writes the same.
run --new-project "$work/CLEAN" --add-tree "$tree" > /dev/null
symbols "$work/CLEAN" > "$work/clean.txt"
run --new-project "$work/P" --add-tree "$tree"  # its project record
rm -f "$work"/P.*  # as before every killed build
writes=$(counted --new-project "$work/P" --add-tree "$tree")
echo "clean build: $(wc -l < "$work/clean.txt") symbols, $writes writes"

# Kills the run ARGS at each point, recovers with -ub and compares with EXPECTED; PREPARE
# puts the project back as it was before the run.
kill_points() {  # PHASE WRITES EXPECTED PREPARE ARGS...
  local phase=$1 writes=$2 expected=$3 prepare=$4 i limit status
  shift 4
  for i in $(seq 1 "$points"); do
    limit=$((writes * i / (points + 1)))
    $prepare
    status=$(killed "$limit" "$@")
    if [ "$status" != 86 ]; then
      echo "$phase kill at write $limit: ended with status $status instead"
      bad=$((bad + 1))
    elif [ ! -e "$work/P.PR" ]; then
      total=$((total + 1))  # killed before the project existed: nothing to recover
    elif ! run -p "$work/P" -ub; then
      echo "$phase kill at write $limit: the recovering -ub failed"
      bad=$((bad + 1))
    else
      check "$phase" "$limit" "$expected" "$work/P"
    fi
  done
}

# 1. Builds killed part way.
remove() { rm -f "$work"/P.*; }
kill_points build "$writes" "$work/clean.txt" remove --new-project "$work/P" --add-tree "$tree"

# 2. Synchronizations after an edit, killed part way.
rm -f "$work"/P.*
run --new-project "$work/P" --add-tree "$tree"
cp "$work/P.PR" "$work/before.PR"
cp "$work/P.PS" "$work/before.PS"
sleep 1  # a new modification time even on coarse clocks
n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  if [ $((n % 7)) = 0 ]; then
    { printf '\n\n\n\n\n'; cat "$f"; } > "$f.tmp" && mv "$f.tmp" "$f"
  fi
  if [ $((n % 11)) = 0 ]; then
    printf '\nint crash_points_added_%d(void) { return %d; }\n' "$n" "$n" >> "$f"
  fi
done < <(find "$tree" -name '*.c' -print0 | LC_ALL=C sort -z)
rm -f "$work"/CLEAN.*
run --new-project "$work/CLEAN" --add-tree "$tree" > /dev/null
symbols "$work/CLEAN" > "$work/edited.txt"
restore() { cp "$work/before.PR" "$work/P.PR" && cp "$work/before.PS" "$work/P.PS"; }
restore
run -p "$work/P" -ub  # the settings and workspace files a first run writes
restore
writes=$(counted -p "$work/P" -ub)
echo "synchronization after the edit: $(wc -l < "$work/edited.txt") symbols, $writes writes"
kill_points sync "$writes" "$work/edited.txt" restore -p "$work/P" -ub

echo "$((total - bad)) passed, $bad failed"
[ "$bad" = 0 ]
