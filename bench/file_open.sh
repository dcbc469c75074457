#!/usr/bin/env bash
# Times opening a 1 GB text file into a buffer with a private copy (the default) and without
# one (the buffer reads the file itself), side by side with `wc -l` over the same file, with
# each run's peak memory. The file lives in a temporary folder (never in the repository) and
# is deleted at the end, with the private copies. FILE=PATH times that file instead (for
# example a gigabyte of concatenated C sources); PREVIOUS=DIR adds the file_open_bench of an
# earlier build to the same rounds. With a private copy the opener also prints when the open
# returned and when the copy made behind the window was in place (medians below).
#
#   bench/file_open.sh [BUILD_DIR]      default BUILD_DIR: build-bench (Release, CODALITH_BENCH=ON)
#   SIZE_MB=1024 RUNS=5 [FILE=PATH] [PREVIOUS=OLD_BUILD_DIR] bench/file_open.sh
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
file=${FILE:-$tmp/text.txt}
[ -n "${FILE:-}" ] || echo "making a $size_mb MB text file in $tmp" >&2
# Lines of 1 to 120 characters, like source code.
[ -n "${FILE:-}" ] || python3 - "$file" "$size_mb" <<'PY'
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
# One timed run: "milliseconds peak-KB" of the command, its standard error kept in $tmp/err.
timed() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$tmp/rss" "$@" >/dev/null 2>"$tmp/err"
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(cat "$tmp/rss")"
}
tools=("wc -l:wc -l"
       "shared:$opener --shared" "private:$opener --private")
if [ -n "${PREVIOUS:-}" ]; then
  tools+=("previous shared:$PREVIOUS/bench/file_open_bench --shared"
          "previous private:$PREVIOUS/bench/file_open_bench --private")
fi
for t in "${tools[@]}"; do : > "$tmp/${t%%:*}.times"; : > "$tmp/${t%%:*}.phases"; done
wc -l "$file" >/dev/null  # warm-up: the system's file cache holds the file
for ((i = 0; i < runs; i++)); do  # rounds: every tool once per round, side by side
  for t in "${tools[@]}"; do
    name=${t%%:*}
    read -r -a cmd <<<"${t#*:}"
    timed "${cmd[@]}" "$file" >> "$tmp/$name.times"
    grep -o 'open [0-9.]* s, copy in place [0-9.]* s' "$tmp/err" >> "$tmp/$name.phases" || true
  done
done
printf '%-18s %10s %10s %8s   %s\n' tool "median ms" "x wc -l" "peak MB" "behind the window"
base=$(awk '{print $1}' "$tmp/wc -l.times" | median)
for t in "${tools[@]}"; do
  name=${t%%:*}
  ms=$(awk '{print $1}' "$tmp/$name.times" | median)
  mb=$(awk '{print $2}' "$tmp/$name.times" | median)
  phases=""
  if [ -s "$tmp/$name.phases" ]; then
    phases="open $(awk '{print $2}' "$tmp/$name.phases" | median) s, copy in place $(awk '{print $7}' "$tmp/$name.phases" | median) s"
  fi
  printf '%-18s %10s %10.2f %8.0f   %s\n' "$name" "$ms" "$(echo "$ms / $base" | bc -l)" \
    "$(echo "$mb / 1024" | bc -l)" "$phases"
done
