#!/bin/sh
# Display timings inside the program (display_time.cc) on a big kernel source file: a full
# screen of 60 rows x 200 columns painted with and without colouring, the core's share, and
# keystroke to paint while typing in the middle of the file.
#
# usage: bench/display_time.sh BUILD_DIR [FILE] [REPEATS]
#   BUILD_DIR  a Release build configured with -DCODALITH_BENCH=ON (bench/display_time)
#   FILE       default: net/wireless/nl80211.c of the kernel corpus (bench/corpus.sh)
# Runs on $DISPLAY when set (an Xvfb display), else on Qt's offscreen platform.
set -eu
build=${1:?usage: display_time.sh BUILD_DIR [FILE] [REPEATS]}
corpus=$(head -n 1 /work/corpus.path 2>/dev/null || echo /tmp/corpus/linux-source-6.1)
file=${2:-$corpus/net/wireless/nl80211.c}
repeats=${3:-300}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/config" "$tmp/run"
chmod 700 "$tmp/run"
if [ -z "${DISPLAY:-}" ]; then export QT_QPA_PLATFORM=offscreen; fi
CODALITH_HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run \
  "$build/bench/display_time" "$file" "$repeats"
