#!/usr/bin/env bash
# How long a large testkit suite takes to compile against a given testkit.
#
#   bench/compile_cost/compile_cost.sh INCLUDE_DIR [LIBRARY [N]]
#
# INCLUDE_DIR holds testkit/*.hpp (an install's include/, or a source tree's
# src/). Generates an N-case suite (default 2000) with generate_suite.py,
# compiles each of its files one after the other (-O0, the flags of a Debug
# suite) and prints the compile time of each file and their total, in seconds
# of wall clock and of user+system CPU. With LIBRARY (the testkit static
# library, e.g. build/src/testkit/libvesk_testkit.a) the suite is linked too
# (not timed) and run, as a check that it is sound. Not part of ctest or CI:
# run it by hand on a quiet machine, and compare two trees on the same one.
set -euo pipefail
include=$(realpath "$1")
library=${2:+$(realpath "$2")}
count=${3:-2000}
cxx=${CXX:-g++}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/generate_suite.py" "$count" "$work"
echo "$count cases, $cxx, includes from $include"
total_wall=0
total_cpu=0
for source in "$work"/cases_*.cpp "$work/main.cpp"; do
  report="$work/time"
  /usr/bin/time -f '%e %U %S' -o "$report" \
    "$cxx" -std=c++20 -O0 -g1 -I"$include" -c "$source" -o "${source%.cpp}.o"
  read -r wall user system <"$report"
  cpu=$(echo "$user + $system" | bc)
  printf '%-12s wall %7.2f s   cpu %7.2f s\n' "$(basename "$source")" "$wall" "$cpu"
  total_wall=$(echo "$total_wall + $wall" | bc)
  total_cpu=$(echo "$total_cpu + $cpu" | bc)
done
printf '%-12s wall %7.2f s   cpu %7.2f s\n' total "$total_wall" "$total_cpu"

if [ -n "$library" ]; then
  # The harness's libraries beside it: utf8 (for the new-style builds) and
  # those testkit itself links.
  extra=$(find "$(dirname "$library")/.." -name 'lib*utf8.a' -print -quit)
  "$cxx" "$work"/*.o "$library" ${extra:+"$extra"} "$(gcc -print-file-name=libbacktrace.a)" -liberty -pthread \
    -o "$work/suite"
  "$work/suite" --format terse | tail -n 2
fi
