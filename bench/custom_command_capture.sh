#!/usr/bin/env bash
# A tool that writes 100 MB of lines, run as a custom command whose output is captured into a
# buffer, against the same tool redirected into a file by the shell; then the same tool again
# without waiting, while a client sends an execute request every 20 ms and times the answers:
# the longest answer is the longest gap in the editor's input handling during the capture (that
# run writes ten times the size, to last through the probing).
#
#   bench/custom_command_capture.sh CODALITH [MEGABYTES] [RUNS]
#     CODALITH   a Release build of the program (build/rel/codalith)
#     MEGABYTES  size of the output (default 100)
#     RUNS       timed runs of each (default 5); medians are reported
set -euo pipefail
program=$(realpath "$1")
megabytes=${2:-100}
runs=${3:-5}
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
export CODALITH_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$CODALITH_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
bytes=$((megabytes * 1048576))
line='drivers/net/ethernet/intel/e1000e/netdev.c:1234: warning: something happened here'
tool="yes '$line' | head -c $bytes"
# The live run writes ten times as much, so that it lasts through the probing.
live="yes '$line' | head -c $((bytes * 10))"

cat > "$work/answers" <<EOF
dialog Custom Commands
set Name = Flood
set Run = sh -c "$tool"
set Pause When Done = off
set Capture Output = on
set Wait Until Done = on
press Add
set Name = Flood Live
set Run = sh -c "$live"
set Wait Until Done = off
press Add
press Close
EOF
cd "$work"
"$program" --batch --answers "$work/answers" > "$work/program.log" 2>&1 &
pid=$!
for _ in $(seq 100); do "$program" --exec '[RUNCMD(Custom Commands)]' 2>/dev/null && break; sleep 0.1; done

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s.%N; }
redirect=() capture=()
for _ in $(seq "$runs"); do
  t0=$(now); sh -c "$tool" > "$work/out.txt"; t1=$(now)
  redirect+=("$(echo "$t1 - $t0" | bc)")
  t0=$(now); "$program" --exec '[RUNCMD(Flood)]'; t1=$(now)
  capture+=("$(echo "$t1 - $t0" | bc)")
done
r=$(printf '%s\n' "${redirect[@]}" | median)
c=$(printf '%s\n' "${capture[@]}" | median)
echo "output: $megabytes MB, $runs runs"
echo "redirect into a file:     median $r s"
echo "captured into a buffer:   median $c s  (ratio $(echo "scale=2; $c / $r" | bc))"

# Input while a capture runs: execute requests answered during the live capture.
python3 - "$program" <<'EOF'
import subprocess, sys, time
program = sys.argv[1]

def probe(seconds):
    times, start = [], time.monotonic()
    while time.monotonic() - start < seconds:
        t0 = time.monotonic()
        subprocess.run([program, "--exec", "[RUNCMD(Top Of File)]"], check=True)
        times.append(time.monotonic() - t0)
        time.sleep(0.02)
    times.sort()
    return len(times), times[len(times) // 2] * 1000, times[-1] * 1000

n, med, worst = probe(4)
print(f"execute requests, program idle:          {n}, median {med:.0f} ms, slowest {worst:.0f} ms")
subprocess.run([program, "--exec", "[RUNCMD(Flood Live)]"], check=True)
n, med, worst = probe(8)
print(f"execute requests during the live capture: {n}, median {med:.0f} ms, slowest {worst:.0f} ms")
print("(each answer includes starting the client process; the difference is the editor's gap)")
EOF
"$program" --exec '[EXIT()]' || true
wait $pid || true
