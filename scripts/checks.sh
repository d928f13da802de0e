# SPDX-License-Identifier: MIT
# checks.sh --- what the check-*.sh scripts share; sourced, not run
#
#   require_tools SCRIPT TOOL...   ends with status 2 naming the first tool not on PATH
#   check DESCRIPTION COMMAND...   runs the command, counts it passed or failed, names a failure
#   checks_done NAME               prints the counts and returns non-zero when any check failed
passed=0
failed=0

require_tools() {
  local script=$1
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$script: $tool is not installed" >&2; exit 2; }
  done
}

check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL $what"
    failed=$((failed + 1))
  fi
}

checks_done() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
