#!/usr/bin/env bash
# Times three small programs as editor macros against the same programs in Lua 5.4 and
# Python 3, side by side in one hyperfine run:
#   count   a loop of 10 million iterations with integer arithmetic
#   lines   every line of a 100,000-line buffer read, counting those that hold a word
#   strings 20,000 strings built by 100 concatenations each
# The macros run in one running instance (codalith --batch with bench/macro/bench.em open),
# each run sent as [RUNCMD(Name)] over the command socket, so the program's start is not
# timed; the Lua and Python programs are timed with their interpreters' start.
#
#   bench/macro_vs_peers.sh [BUILD_DIR]     default BUILD_DIR: build/rel (a Release build)
#   RUNS=5 bench/macro_vs_peers.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/rel}
program=$build/codalith
[ -x "$program" ] || { echo "missing $program" >&2; exit 1; }
for tool in hyperfine lua5.4 python3; do
  command -v $tool >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
runs=${RUNS:-5}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/codalith-macro-bench-XXXXXX")
mkdir -m 700 "$tmp/run" "$tmp/home"
export CODALITH_HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/cfg XDG_RUNTIME_DIR=$tmp/run
cp "$root"/bench/macro/bench.em "$root"/bench/macro/bench.lua "$root"/bench/macro/bench.py "$tmp"
python3 - "$tmp/data.txt" <<'PY'
import random, sys
random.seed(7)
words = ["alpha", "beta", "gamma", "delta", "needle", "epsilon", "zeta", "eta"]
with open(sys.argv[1], "w") as f:
    for i in range(100000):
        f.write(" ".join(random.choice(words) for _ in range(8)) + "\n")
PY
cd "$tmp"
"$program" --batch bench.em 2>"$tmp/stderr" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$tmp"' EXIT
until "$program" --exec '' 2>/dev/null; do sleep 0.05; done
# One run of each first: the answers must agree.
for m in CountLoop CountLines BuildStrings; do "$program" --exec "[RUNCMD($m)]"; done
sleep 0.2
grep -E '^info: (count|lines|chars)' "$tmp/stderr"
for w in count lines strings; do lua5.4 bench.lua $w; python3 bench.py $w; done

hyperfine --runs "$runs" --export-markdown "$tmp/result.md" --export-json "$tmp/result.json" \
  -n "macro count" "$program --exec '[RUNCMD(CountLoop)]'" \
  -n "lua count" "lua5.4 bench.lua count" \
  -n "python count" "python3 bench.py count" \
  -n "macro lines" "$program --exec '[RUNCMD(CountLines)]'" \
  -n "lua lines" "lua5.4 bench.lua lines" \
  -n "python lines" "python3 bench.py lines" \
  -n "macro strings" "$program --exec '[RUNCMD(BuildStrings)]'" \
  -n "lua strings" "lua5.4 bench.lua strings" \
  -n "python strings" "python3 bench.py strings"
cat "$tmp/result.md"
# Medians, and each macro's ratio to the same program in Lua and Python.
python3 - "$tmp/result.json" <<'PY'
import json, sys
median = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
for w in ("count", "lines", "strings"):
    m, l, p = median["macro " + w], median["lua " + w], median["python " + w]
    print(f"{w:8} macro {m:8.3f} s  lua {l:7.3f} s  python {p:7.3f} s  macro/lua {m / l:6.1f}  macro/python {m / p:5.2f}")
PY
