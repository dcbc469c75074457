#!/usr/bin/env bash
# Whole-word searches of a C source tree through the program's command line, side by side
# with ripgrep and grep over the same .c/.h files, warm cache, one run of the script:
#
#   codalith --batch -p P --search NAME --word --case             Quick Search Index asked
#   codalith --batch -p P --search NAME --word --case --no-index  every file read
#   rg -w -j1, rg -w (all cores), grep -rwn
#
# The project P holds every .c/.h file of the tree and keeps a Quick Search Index; it is built
# once (`--new-project --quick-search-index`, timed) and kept in OUT. Medians of hyperfine runs,
# the ratios to `rg -w -j1`, the peak memory of the program (/usr/bin/time -v), and a check that
# the program and rg list the same number of lines.
#
#   bench/search_files.sh CODALITH TREE [NAME...]
#     CODALITH  a Release build of the program (build/rel/codalith)
#     TREE      the source tree (for example the unpacked kernel sources)
#   RUNS=5 sets hyperfine's runs; OUT the folder for the list, the project and the results
#   (default: a temporary folder, removed at the end).
set -euo pipefail
codalith=$(realpath "$1")
tree=$(realpath "$2")
shift 2
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(mutex_lock kfree sk_buff spin_lock_irqsave EXPORT_SYMBOL_GPL
  list_for_each_entry copy_from_user jiffies mlx5_query_nic_vport_mac_list zq_no_such_name_here)
runs=${RUNS:-5}
if [ -n "${OUT:-}" ]; then
  out=$OUT
  mkdir -p "$out"
else
  out=$(mktemp -d "${TMPDIR:-/tmp}/codalith-searchbench-XXXXXX")
  trap 'rm -rf "$out"' EXIT
fi
home=$out/home
export CODALITH_HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home
mkdir -p "$home"

list=$out/files.list
find "$tree" -type f \( -name '*.c' -o -name '*.h' \) | sort > "$list"
if [ ! -f "$out/db/P.PI" ]; then
  rm -rf "$out/db"
  mkdir -p "$out/db"
  start=$(date +%s.%N)
  "$codalith" --batch --new-project "$out/db/P" --add-list "$list" --quick-search-index \
    > /dev/null 2> "$out/build.log"
  echo "project of $(wc -l < "$list") files built in $(echo "$(date +%s.%N) - $start" | bc) s"
fi

cg="$codalith --batch -p $out/db/P --search"
rgc="rg -n -w --no-ignore --hidden -g *.c -g *.h"
printf '%-30s %6s %10s %10s %10s %10s %10s %8s %8s %9s\n' name lines index no-index \
  "rg -j1" rg grep idx/rg1 noidx/rg1 "RSS MB"
for name in "${names[@]}"; do
  $cg "$name" --word --case > "$out/found.txt" || true
  a=$(wc -l < "$out/found.txt")
  (cd "$tree" && $rgc -j1 "$name" . > "$out/found.txt" || true)
  b=$(wc -l < "$out/found.txt")
  [ "$a" = "$b" ] || echo "warning: $name: codalith lists $a lines, rg $b" >&2
  rss=$( { /usr/bin/time -v $cg "$name" --word --case --no-index > /dev/null || true; } 2>&1 |
    awk -F': ' '/Maximum resident/ {print int($2 / 1024)}')
  (cd "$tree" && hyperfine -N -i -w 1 -r "$runs" --export-json "$out/$name.json" \
    -n index "$cg $name --word --case" \
    -n noindex "$cg $name --word --case --no-index" \
    -n rg1 "$rgc -j1 $name ." \
    -n rg "$rgc $name ." \
    -n grep "grep -rwn --include=*.c --include=*.h $name ." > /dev/null)
  python3 - "$out/$name.json" "$name" "$a" "$rss" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
print("%-30s %6s %10.3f %10.3f %10.3f %10.3f %10.3f %8.2f %8.2f %9s" % (
    sys.argv[2], sys.argv[3], r["index"], r["noindex"], r["rg1"], r["rg"], r["grep"],
    r["index"] / r["rg1"], r["noindex"] / r["rg1"], sys.argv[4]))
PY
done
