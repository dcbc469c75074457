#!/usr/bin/env bash
# Builds a project database of a C source tree with `codalith --batch --new-project` and, on
# the same list of .c/.h files, the databases of gtags, ctags and cscope; then the re-sync of
# the project after one file was touched (`codalith --batch -p NAME -ub`). Wall time and peak
# memory from /usr/bin/time -v (median of RUNS runs, side by side in one run of the script),
# and the size of each database on disk.
#
#   bench/project_build.sh CODALITH TREE [FOLDER...]
#     CODALITH  a Release build of the program (build-release/codalith)
#     TREE      the source tree (for example the unpacked kernel sources)
#     FOLDER    folders of TREE, "." for the whole tree (default: fs)
#   RUNS=3 sets the timed runs; OUT the folder for lists and databases (default: temporary,
#   removed at the end); TOOLS the peers to run (default: "gtags ctags cscope").
set -euo pipefail
codalith=$(realpath "$1")
tree=$(realpath "$2")
shift 2
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(fs)
runs=${RUNS:-3}
tools=${TOOLS:-gtags ctags cscope}
if [ -n "${OUT:-}" ]; then
  out=$OUT
  mkdir -p "$out"
else
  out=$(mktemp -d "${TMPDIR:-/tmp}/codalith-projbench-XXXXXX")
  trap 'rm -rf "$out"' EXIT
fi
cd "$tree"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
# Runs a command under /usr/bin/time -v and appends "seconds kilobytes" to $times.
timed() {
  local log=$out/time.txt
  if ! /usr/bin/time -v "$@" > "$out/cmd.out" 2> "$log"; then
    echo "failed: $*" >&2
    tail -5 "$log" >&2
    return 1
  fi
  awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; t = s}
              /Maximum resident/ {m = $2} END {print t, m}' "$log" >> "$times"
}
row() {  # name, times file, database size in bytes
  printf '%-28s %9s %14s %12s\n' "$1" "$(cut -d' ' -f1 "$2" | median)" \
    "$(cut -d' ' -f2 "$2" | median)" "$3"
}
size_of() { du -cb "$@" 2>/dev/null | tail -1 | cut -f1; }

for folder in "${folders[@]}"; do
  label=${folder//\//_}
  [ "$label" = "." ] && label=tree
  list=$out/$label.list
  find "$tree/$folder" -type f \( -name '*.c' -o -name '*.h' \) | sort > "$list"
  echo "== $folder: $(wc -l < "$list") files, median of $runs runs"
  printf '%-28s %9s %14s %12s\n' tool seconds "peak RSS (KB)" "db bytes"

  home=$out/home-$label
  db=$out/db-$label
  times=$out/$label.codalith.times
  : > "$times"
  for ((i = 0; i < runs; i++)); do
    rm -rf "$home" "$db"
    mkdir -p "$home" "$db"
    CODALITH_HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home \
      timed "$codalith" --batch --new-project "$db/P" --add-list "$list"
  done
  row "codalith --new-project" "$times" "$(size_of "$db"/P.PR "$db"/P.PS)"

  # The re-sync after touching one file: a time-stamp check of every file, one re-parse.
  touch "$(head -1 "$list")"
  times=$out/$label.resync.times
  : > "$times"
  for ((i = 0; i < runs; i++)); do
    touch "$(sed -n "$((i + 1))p" "$list")"
    CODALITH_HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home \
      timed "$codalith" --batch -p "$db/P" -ub
  done
  row "codalith -p P -ub (1 touched)" "$times" "$(size_of "$db"/P.PR "$db"/P.PS)"

  for tool in $tools; do
    times=$out/$label.$tool.times
    : > "$times"
    tdb=$out/$tool-$label
    for ((i = 0; i < runs; i++)); do
      rm -rf "$tdb"
      mkdir -p "$tdb"
      case $tool in
        gtags) timed gtags -f "$list" "$tdb" ;;
        ctags) timed ctags -o "$tdb/tags" -L "$list" ;;
        cscope) timed cscope -b -q -k -i "$list" -f "$tdb/cscope.out" ;;
      esac
    done
    case $tool in
      gtags) row "gtags -f LIST" "$times" "$(size_of "$tdb"/G*)" ;;
      ctags) row "ctags -L LIST (= -R)" "$times" "$(size_of "$tdb"/tags)" ;;
      cscope) row "cscope -b -q" "$times" "$(size_of "$tdb"/cscope.*)" ;;
    esac
  done
done
