#!/usr/bin/env bash
# Compares `codalith --symbols` with `ctags -x` on a C source tree: accuracy per symbol kind on
# each folder given, then speed and peak memory over the first folder, one process each.
#
#   bench/symbols_vs_ctags.sh CODALITH TREE [FOLDER...]
#     CODALITH  a Release build of the program (build-release/codalith)
#     TREE      the source tree (for example the unpacked kernel sources)
#     FOLDER    folders of TREE to compare (default: fs kernel)
#   RUNS=5 sets the timed runs; SYMCOMPARE names the comparison script (NAME TYPE FILE LINE
#   against ctags -x), OUT the folder for the lists (default: a temporary one).
set -euo pipefail
codalith=$(realpath "$1")
tree=$2
shift 2
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(fs kernel)
runs=${RUNS:-5}
symcompare=${SYMCOMPARE:-/work/shared/bench/symcompare.py}
out=${OUT:-$(mktemp -d)}
cd "$tree"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

for folder in "${folders[@]}"; do
  find "$folder" -type f \( -name '*.c' -o -name '*.h' \) | sort > "$out/$folder.list"
  ctags -x --c-kinds=+p --c++-kinds=+p -L "$out/$folder.list" > "$out/$folder.ctags.x" 2>/dev/null
  "$codalith" --symbols $(cat "$out/$folder.list") > "$out/$folder.ours.tsv"
  echo "== $folder: $(wc -l < "$out/$folder.list") files"
  python3 "$symcompare" "$out/$folder.ours.tsv" "$out/$folder.ctags.x"
done

first=${folders[0]}
timed() {  # prints "seconds kilobytes" of one run of the command
  /usr/bin/time -v "$@" > /dev/null 2> "$out/time.txt"
  awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; t = s}
              /Maximum resident/ {m = $2} END {print t, m}' "$out/time.txt"
}
: > "$out/ours.times"
: > "$out/ctags.times"
for ((i = 0; i < runs; i++)); do
  timed "$codalith" --symbols $(cat "$out/$first.list") >> "$out/ours.times"
  timed ctags -x --c-kinds=+p --c++-kinds=+p -L "$out/$first.list" >> "$out/ctags.times"
done
echo "== speed over $first/ ($(wc -l < "$out/$first.list") files), median of $runs runs"
printf '%-22s %10s %14s\n' tool seconds "peak RSS (KB)"
printf '%-22s %10s %14s\n' "codalith --symbols" "$(cut -d' ' -f1 "$out/ours.times" | median)" \
  "$(cut -d' ' -f2 "$out/ours.times" | median)"
printf '%-22s %10s %14s\n' "ctags -x" "$(cut -d' ' -f1 "$out/ctags.times" | median)" \
  "$(cut -d' ' -f2 "$out/ctags.times" | median)"
echo "lists in $out"
