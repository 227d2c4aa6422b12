#!/usr/bin/env bash
# Peak memory of the harness holding a failed case's captured output.
#
#   bench/capture_memory.sh [BUILD_DIR]      (default: build)
#
# Builds capture_memory_suite in BUILD_DIR (use a build without sanitizers),
# runs its 100 MiB case and its empty case in each output format with the
# console sent to /dev/null, and once more in the pretty form with the junit
# document also going to XML_OUTPUT_FILE, and prints the peak resident set
# sizes from /usr/bin/time. The harness holds captured output once, also for
# two forms: the growth over the empty case must stay within 1.5 times what
# the case wrote. The script ends with status 1 when a run exceeds that.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target capture_memory_suite >/dev/null
suite="$build/bench/capture_memory_suite"

written_kib=$((100 * 1024))
limit_kib=$((written_kib * 3 / 2))

results=$(mktemp)
trap 'rm -f "$results"' EXIT

peak_kib() {  # NAME FORMAT [XML_OUTPUT_FILE]
  local report
  report=$(mktemp)
  if [ -n "${3:-}" ]; then
    XML_OUTPUT_FILE=$3 /usr/bin/time -f %M -o "$report" "$suite" --exact "$1" --format "$2" >/dev/null 2>&1 || true
  else
    env -u XML_OUTPUT_FILE /usr/bin/time -f %M -o "$report" "$suite" --exact "$1" --format "$2" >/dev/null 2>&1 || true
  fi
  tail -n 1 "$report"  # after a "Command exited with non-zero status" line
  rm -f "$report"
}

status=0
printf '%-12s %14s %14s %14s %8s\n' format "empty (KiB)" "100 MiB (KiB)" "growth (KiB)" ratio
for run in pretty terse json junit pretty+file; do
  format=${run%+file}
  file=
  if [ "$run" = pretty+file ]; then file=$results; fi
  empty=$(peak_kib fails_writing_nothing "$format" "$file")
  full=$(peak_kib fails_after_writing_100_mib "$format" "$file")
  growth=$((full - empty))
  ratio=$(awk -v g="$growth" -v w="$written_kib" 'BEGIN { printf "%.2f", g / w }')
  printf '%-12s %14d %14d %14d %8s\n' "$run" "$empty" "$full" "$growth" "$ratio"
  if ((growth > limit_kib)); then status=1; fi
done
if ((status != 0)); then
  echo "the growth exceeds 1.5 times the $written_kib KiB written" >&2
fi
exit "$status"
