#!/usr/bin/env bash
# Times opening a 1 GB text file into a buffer with a private copy (the default) and without
# one (the buffer reads the file itself), side by side. The file lives in a temporary folder
# (never in the repository) and is deleted at the end, with the private copies.
#
#   bench/file_open.sh [BUILD_DIR]      default BUILD_DIR: build-bench (Release, CODALITH_BENCH=ON)
#   SIZE_MB=1024 RUNS=5 bench/file_open.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
opener=$build/bench/file_open_bench
if [ ! -x "$opener" ]; then
  echo "missing $opener; build it first:" >&2
  echo "  cmake -S $root -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCODALITH_SANITIZE=OFF -DCODALITH_BENCH=ON" >&2
  echo "  ninja -C $build file_open_bench" >&2
  exit 1
fi

size_mb=${SIZE_MB:-1024}
runs=${RUNS:-5}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/codalith-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
file=$tmp/text.txt
echo "making a $size_mb MB text file in $tmp" >&2
# Lines of 1 to 120 characters, like source code.
python3 - "$file" "$size_mb" <<'PY'
import random, sys
path, mb = sys.argv[1], int(sys.argv[2])
random.seed(1)
lines = [("x" * random.randint(0, 119) + "\n").encode() for _ in range(4096)]
block = b"".join(lines)
with open(path, "wb") as f:
    left = mb * 1024 * 1024
    while left > 0:
        f.write(block[:left])
        left -= len(block)
PY

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
for mode in shared private; do
  times=()
  "$opener" --$mode "$file" >/dev/null  # warm-up: the system's file cache holds the file
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$opener" --$mode "$file" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%-8s median %6s ms   runs: %s\n' "$mode" "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}"
done
