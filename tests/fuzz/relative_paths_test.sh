#!/bin/sh
# A replay program given relative files and folders runs every input in them, although its
# harness changes into a private folder at the first input.
# Usage: relative_paths_test.sh REPLAY_PROGRAM PARENT_FOLDER
# The scratch folder is a fresh one under PARENT_FOLDER, removed at the end.
set -eu
program=$1
mkdir -p "$2"
scratch=$(mktemp -d "$2/relative_paths-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$program" --write-corpus one
"$program" --write-corpus two
seeds=$(ls one | wc -l)
[ "$seeds" -gt 1 ] || { echo "the harness has too few seeds to show the fault"; exit 1; }
expected="$((2 * seeds + 1)) inputs replayed, none failed"
out=$("$program" one two/seed-0 two)
echo "$out"
[ "$out" = "$expected" ] || { echo "expected: $expected"; exit 1; }
