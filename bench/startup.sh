#!/usr/bin/env bash
# Times the program's own start and stop in --batch mode, side by side in one hyperfine run:
#   start-to-exit   codalith --batch -ub (starts, synchronizes nothing, exits as Exit does)
#   start-to-idle   starts in the background, waits until the command socket answers, then
#                   sends [RUNCMD(Exit)] and waits for the end
# Each run gets a fresh program directory.
#
#   bench/startup.sh [BUILD_DIR]     default BUILD_DIR: build/release (scripts/run builds it)
#   RUNS=20 bench/startup.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
program=$build/codalith
[ -x "$program" ] || { echo "missing $program; run scripts/run --help first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }
runs=${RUNS:-20}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/codalith-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/run"

cat >"$tmp/to-idle.sh" <<SH
#!/usr/bin/env bash
set -e
home=\$(mktemp -d "$tmp/home-XXXXXX")
export CODALITH_HOME=\$home XDG_CONFIG_HOME=\$home/cfg XDG_RUNTIME_DIR=$tmp/run
"$program" --batch 2>/dev/null &
pid=\$!
until "$program" --exec '' 2>/dev/null; do :; done
"$program" --exec '[RUNCMD(Exit)]'
wait \$pid
SH
cat >"$tmp/to-exit.sh" <<SH
#!/usr/bin/env bash
set -e
home=\$(mktemp -d "$tmp/home-XXXXXX")
export CODALITH_HOME=\$home XDG_CONFIG_HOME=\$home/cfg XDG_RUNTIME_DIR=$tmp/run
"$program" --batch -ub 2>/dev/null
SH
chmod +x "$tmp"/*.sh

hyperfine --warmup 2 --runs "$runs" --export-json "$tmp/startup.json" \
  -n "shell baseline" "bash -c 'home=\$(mktemp -d $tmp/home-XXXXXX)'" \
  -n "start-to-exit (-ub)" "$tmp/to-exit.sh" \
  -n "start-to-idle-to-exit" "$tmp/to-idle.sh" >&2

python3 - "$tmp/startup.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["median"]
for r in results:
    print(f"  {r['command']:<24} median {r['median'] * 1000:7.1f} ms   (+{(r['median'] - base) * 1000:6.1f} ms over the shell)")
PY
