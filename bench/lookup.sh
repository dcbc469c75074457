#!/usr/bin/env bash
# Times definition lookups on a large tree (the kernel sources): `codalith --lookup` against
# `global -x` and `cscope -d -L1`, the same 20 names for each, one process per name; then the
# lookups alone inside one process (lookup_time), where the index is already in memory.
#
#   bench/lookup.sh BUILD TREE [PROJECT]
#     BUILD    a Release build folder configured with -DCODALITH_BENCH=ON that holds
#              codalith, bench/make_project and bench/lookup_time
#     TREE     the source tree, for example the unpacked kernel sources
#     PROJECT  the project's name (default KERNEL)
#
# The program directory is $CODALITH_HOME (default: TREE/.codalith-bench). When it has no
# project of that name yet, one is built with make_project from the files of TREE listed in
# $FILES (paths relative to TREE, one a line), by default every *.c and *.h of TREE; GTAGS and
# cscope.out are made in TREE from the same list when missing. RUNS=5 sets the timed rounds.
set -euo pipefail
build=$(realpath "$1")
tree=$(realpath "$2")
project=${3:-KERNEL}
runs=${RUNS:-5}
export CODALITH_HOME=${CODALITH_HOME:-$tree/.codalith-bench}
mkdir -p "$CODALITH_HOME"
codalith=$build/codalith
names=(kmalloc kfree printk schedule mutex_lock spin_lock task_struct list_head inode
       file_operations copy_from_user wake_up_process jiffies module_init dev_err
       alloc_pages kthread_run sk_buff pci_driver vfs_read)

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
now() { date +%s.%N; }

cd "$tree"
list=$CODALITH_HOME/files.list
if [ -n "${FILES:-}" ]; then
  sort "$FILES" > "$list"
elif [ ! -e "$list" ]; then
  find . -type f \( -name '*.c' -o -name '*.h' \) | sed 's|^\./||' | sort > "$list"
fi
echo "== $(wc -l < "$list") files"
if [ ! -e "$CODALITH_HOME/$project.PR" ]; then
  echo "== building project $project"
  sed "s|^|$tree/|" "$list" | "$build/bench/make_project" "$CODALITH_HOME/$project"
fi
if [ ! -e GTAGS ]; then echo "== gtags"; gtags -f "$list"; fi
if [ ! -e cscope.out ]; then
  echo "== cscope -b"
  cp "$list" cscope.files
  cscope -b -q -k
fi

# Seconds for one round of the 20 names, one process each.
round() {
  local t0 t1
  t0=$(now)
  for n in "${names[@]}"; do "$@" "$n" > /dev/null || true; done
  t1=$(now)
  echo "$t0 $t1" | awk '{print $2 - $1}'
}
: > /tmp/lookup-ours.$$
: > /tmp/lookup-global.$$
: > /tmp/lookup-cscope.$$
for ((i = 0; i < runs; i++)); do
  round "$codalith" --batch -p "$project" --lookup >> /tmp/lookup-ours.$$
  round global -x >> /tmp/lookup-global.$$
  round cscope -d -L1 >> /tmp/lookup-cscope.$$
done
ours=$(median < /tmp/lookup-ours.$$)
glob=$(median < /tmp/lookup-global.$$)
csc=$(median < /tmp/lookup-cscope.$$)
rm -f /tmp/lookup-ours.$$ /tmp/lookup-global.$$ /tmp/lookup-cscope.$$
echo "== ${#names[@]} names, one process each; median of $runs rounds (ms per name)"
printf '%-24s %10s %12s\n' tool "ms/name" "x codalith"
for row in "codalith --lookup:$ours" "global -x:$glob" "cscope -d -L1:$csc"; do
  tool=${row%%:*}
  secs=${row##*:}
  printf '%-24s %10.2f %12.2f\n' "$tool" "$(echo "$secs * 1000 / ${#names[@]}" | bc -l)" \
    "$(echo "$secs / $ours" | bc -l)"
done
echo "== the lookup alone, project open, in one process"
"$build/bench/lookup_time" "$project" "${names[@]}"
