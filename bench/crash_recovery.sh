#!/usr/bin/env bash
# Crash test of recovery: random edit sessions of the real program (1 to 5 files of 0 bytes to
# about 50 MB, LF and CR LF; Cut Line, Copy Line, Paste between the files, Enter, Undo, Redo,
# Save, Close and open again), killed with SIGKILL at a random moment: sometimes across a
# checkpoint, sometimes while the last batch of edits and saves is still running. The files on
# disk must hold their last completed save, and every file the recovered program saves must
# equal the session's model after some batch of edits at or after the last checkpoint seen
# (the same batch for every file). Then a save killed at SAVE_POINTS writes spread over it must
# leave the file whole and no debris after the next start, and Exit and Suspend killed at as
# many writes (its checkpoints among them) must recover the edit whole or find nothing.
#
#   bench/crash_recovery.sh TEST_E2E [TRIALS] [SEED]
#     TEST_E2E  the end-to-end test binary (build/h/tests/test_e2e)
#     TRIALS    number of sessions (default 300)
#     SEED      first seed (default 1); trial t uses SEED + t, so a failure can be replayed
#     SAVE_POINTS (environment) kill points of each sweep (default 40; 0 skips them)
#
# The short form of the same runs (3 sessions, 4 kill points) is part of ctest. CODALITH_TEST_PROGRAM=PATH runs a
# copy of the program instead of the one built beside the tests (so the build can go on).
set -euo pipefail
binary=$(realpath "$1")
export CODALITH_CRASH_TRIALS=${2:-300}
export CODALITH_CRASH_SEED=${3:-1}
export QT_QPA_PLATFORM=offscreen
start=$(date +%s)
"$binary" --gtest_filter='Recovery.RandomSessionsKilledAtRandomMomentsLoseNothing'
echo "trials: $CODALITH_CRASH_TRIALS from seed $CODALITH_CRASH_SEED in $(( $(date +%s) - start )) s"
if [[ ${SAVE_POINTS:-40} != 0 ]]; then
  CODALITH_SAVE_KILL_POINTS=${SAVE_POINTS:-40} CODALITH_CHECKPOINT_KILL_POINTS=${SAVE_POINTS:-40} \
    "$binary" --gtest_filter='Recovery.ASaveKilled*:Recovery.ACheckpointKilled*'
fi
