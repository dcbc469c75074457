#!/usr/bin/env bash
# Times the page cache against cat on a 1 GB file, side by side in one hyperfine run:
# a sequential pass (the way a file is loaded) for several cache sizes, then random 512-byte
# reads through the cache against plain pread. The file lives in a temporary folder (never
# in the repository) and is deleted at the end.
#
#   bench/page_cache.sh [BUILD_DIR]      default BUILD_DIR: build-bench (Release, CODALITH_BENCH=ON)
#   SIZE_MB=1024 RUNS=5 PAGES="128 512 1024 4096" RANDOM_READS=200000 bench/page_cache.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
reader=$build/bench/page_cache_read
if [ ! -x "$reader" ]; then
  echo "missing $reader; build it first:" >&2
  echo "  cmake -S $root -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCODALITH_SANITIZE=OFF -DCODALITH_BENCH=ON" >&2
  echo "  ninja -C $build page_cache_read" >&2
  exit 1
fi
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }

size_mb=${SIZE_MB:-1024}
runs=${RUNS:-5}
pages=${PAGES:-128 512 1024 2048 4096}
random_reads=${RANDOM_READS:-200000}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/codalith-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
file=$tmp/data.bin
echo "making a $size_mb MB file in $tmp" >&2
head -c "$((size_mb * 1024 * 1024))" /dev/urandom >"$file"

seq_cmds=(-n "cat" "cat '$file' > /dev/null")
for p in $pages; do
  seq_cmds+=(-n "cache $p pages" "'$reader' --pages $p '$file'")
done
echo "== sequential read of $size_mb MB" >&2
hyperfine --warmup 1 --runs "$runs" --export-json "$tmp/seq.json" "${seq_cmds[@]}" >&2

rand_cmds=(-n "pread" "'$reader' --direct --random $random_reads '$file'")
for p in $pages; do
  rand_cmds+=(-n "cache $p pages" "'$reader' --pages $p --random $random_reads '$file'")
done
echo "== $random_reads random 512-byte reads" >&2
hyperfine --warmup 1 --runs "$runs" --export-json "$tmp/rand.json" "${rand_cmds[@]}" >&2

# Medians and ratios to the first command of each run.
python3 - "$tmp/seq.json" "$tmp/rand.json" <<'PY'
import json, sys
for path, title in zip(sys.argv[1:], ["sequential", "random 512-byte reads"]):
    results = json.load(open(path))["results"]
    base = results[0]["median"]
    print(f"{title}:")
    for r in results:
        print(f"  {r['command']:<18} median {r['median'] * 1000:8.1f} ms   x{r['median'] / base:5.2f}")
PY
