#!/bin/sh
# Lists a benchmark program's cases on one core and on two: no case may be listed twice.
# Usage: names_once_test.sh BENCHMARK_PROGRAM
set -eu
for cores in 0 0,1; do
  names=$(taskset -c "$cores" "$1" --benchmark_list_tests)
  [ -n "$names" ] || { echo "no cases listed on cores $cores"; exit 1; }
  twice=$(printf '%s\n' "$names" | sort | uniq -d)
  [ -z "$twice" ] || { echo "listed twice on cores $cores:"; echo "$twice"; exit 1; }
done
echo "every case listed once"
