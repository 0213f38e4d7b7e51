# shellcheck shell=bash
# Helpers of the checks of bench/'s own tools, sourced by them after they
# have taken their arguments: a scratch folder, removed at the end, in work;
# check to count and print each case; summary to end.

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

passed=0 failed=0
# check NAME EXPECTED GOT: one case, passed when the two are equal.
check() {
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1)) && echo "ok: $1"
  else
    failed=$((failed + 1)) && echo "FAILED: $1: expected '$2', got '$3'"
  fi
}

# Prints "N passed, N failed" and ends with status 1 after a failure.
summary() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
