#!/usr/bin/env bash
# How far the definitions `codalith --lookup` offers agree with `global -x` on a large tree
# (the kernel sources): for each name, global's count, ours, the places found by both, and the
# places (FILE:LINE of the name) that only one of them gives. A place only global gives is
# labelled with what the parser makes of that line (`codalith --symbols` on the file): "not in
# the list", "no symbol" (the parser did not record it), or the kind it was recorded as (the
# lookup's ranking dropped it). Global's own text of the line follows, to tell a use or a
# forward declaration that global takes for a definition.
#
#   bench/lookup_agreement.sh CODALITH TREE [NAME...]
#     CODALITH  a Release build of the program (build-rel/codalith)
#     TREE      the source tree, for example the unpacked kernel sources
#     NAME      names to look up (default: the 20 names of bench/lookup.sh)
#
# WORK (default /tmp/lookup-agreement) holds the program directory, the project AGREE, the
# GTAGS database and the file list; each is made when missing and reused after. FILES names the
# files (paths relative to TREE, one a line; default every *.c and *.h of TREE). REBUILD=1
# builds the project again (after a parser change); the GTAGS database is kept.
set -euo pipefail
codalith=$(realpath "$1")
tree=$(realpath "$2")
shift 2
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(kmalloc kfree printk schedule mutex_lock spin_lock task_struct
  list_head inode file_operations copy_from_user wake_up_process jiffies module_init dev_err
  alloc_pages kthread_run sk_buff pci_driver vfs_read)
work=${WORK:-/tmp/lookup-agreement}
mkdir -p "$work/home" "$work/gtags"
export CODALITH_HOME=$work/home
project=$work/AGREE
cd "$tree"

list=$work/files.list
[ -z "${FILES:-}" ] || sort "$FILES" > "$list"
[ -e "$list" ] || find . -type f \( -name '*.c' -o -name '*.h' \) | sed 's|^\./||' | sort > "$list"
if [ ! -e "$project.PR" ] || [ -n "${REBUILD:-}" ]; then
  echo "== building the project from $(wc -l < "$list") files"
  rm -f "$project".*
  sed "s|^|$tree/|" "$list" > "$work/files.abs"
  "$codalith" --batch --new-project "$project" --add-list "$work/files.abs" > /dev/null
fi
if [ ! -e "$work/gtags/GTAGS" ]; then
  echo "== gtags"
  gtags -f "$list" "$work/gtags"
fi

# Global's places: FILE:LINE, then its text of the line. Ours: FILE:LINE, then the kind and the
# name when its letter case differs (a lower-case request matches any case). Both tools exit
# non-zero when they find nothing.
global_places() {
  { GTAGSROOT=$tree GTAGSDBPATH=$work/gtags global -x "$1" || true; } |
    awk '{text = $0; sub(/^[^ ]+ +[0-9]+ [^ ]+ ?/, "", text); print $3 ":" $2 "\t" text}' | sort -u
}
our_places() {
  { "$codalith" --batch -p "$project" --lookup "$1" || true; } |
    awk -F'\t' -v tree="$tree/" -v n="$1" '{f = $3; if (index(f, tree) == 1) f = substr(f, length(tree) + 1)
                                           print f ":" $4 "\t" $2 ($1 == n ? "" : " " $1)}' | sort -u
}
# What the parser records at FILE:LINE for the name.
parsed_as() {
  local file=${2%:*} line=${2##*:}
  if ! grep -qxF "$file" "$list"; then echo "not in the list"; return; fi
  "$codalith" --symbols "$file" |
    awk -F'\t' -v n="$1" -v l="$line" '$1 == n && $4 == l {k = k (k ? "," : "") $2}
                                         END {print k ? k : "no symbol"}'
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
total_g=0 total_o=0 total_b=0
printf '%-18s %7s %7s %7s\n' name global ours both
for n in "${names[@]}"; do
  global_places "$n" > "$tmp/g"
  our_places "$n" > "$tmp/o"
  cut -f1 "$tmp/g" | sort -u > "$tmp/gk"
  cut -f1 "$tmp/o" | sort -u > "$tmp/ok"
  g=$(wc -l < "$tmp/gk") o=$(wc -l < "$tmp/ok") b=$(comm -12 "$tmp/gk" "$tmp/ok" | wc -l)
  total_g=$((total_g + g)) total_o=$((total_o + o)) total_b=$((total_b + b))
  printf '%-18s %7d %7d %7d\n' "$n" "$g" "$o" "$b"
  comm -23 "$tmp/gk" "$tmp/ok" | while read -r place; do
    text=$(awk -v p="$place" 'index($0, p "\t") == 1 {sub(/^[^\t]*\t[ \t]*/, ""); gsub(/\t/, " ")
                                                        print; exit}' "$tmp/g")
    printf '    global only  %-60s [%s] %s\n' "$place" "$(parsed_as "$n" "$place")" "$text"
  done
  comm -13 "$tmp/gk" "$tmp/ok" | while read -r place; do
    printf '    ours only    %-60s %s\n' "$place" \
      "$(awk -F'\t' -v p="$place" '$1 == p {print $2; exit}' "$tmp/o")"
  done
done
printf '%-18s %7d %7d %7d  (%d%% of global'"'"'s places found by ours)\n' total "$total_g" \
  "$total_o" "$total_b" $((total_g ? 100 * total_b / total_g : 0))
