#!/usr/bin/env bash
# The symbol check refuses the planted archive and names exactly the three
# symbols planted outside the project's namespaces.
set -uo pipefail
check=$1 archive=$2
output=$("$check" "$archive" 2>&1)
status=$?
if ((status != 1)); then
  echo "the check ended with status $status, not 1:"; echo "$output"; exit 1
fi
named=$(grep -o ': [A-Za-z] .*' <<<"$output" | sed 's/^: [A-Za-z] //' | sort)
expected=$(printf '%s\n' 'planted_c_helper' 'planted_inline(int)' 'utf8::is_valid(std::basic_string_view<char, std::char_traits<char> >)' | sort)
if [ "$named" != "$expected" ]; then
  echo "the check named:"; echo "$named"; echo "instead of:"; echo "$expected"; exit 1
fi
