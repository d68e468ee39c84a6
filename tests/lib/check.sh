# What the shell test scripts share (sourced, not run): each expectation is
# checked and counted, and the counts decide the script's answer.
passed=0
failed=0

fail() {  # fail DESCRIPTION: a failure found other than by check
  failed=$((failed + 1))
  echo "FAIL $1"
}

check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); echo "ok   $1"; else fail "$1"; fi
}

# True when a program's standard error holds no sanitizer finding; otherwise
# shows the finding's start.
sanitizer_free() {  # sanitizer_free ERROR_FILE
  grep -q "ERROR: \(Address\|Leak\|UndefinedBehavior\)Sanitizer\|runtime error" "$1" || return 0
  head -30 "$1"
  return 1
}

# Prints the counts; true when nothing failed.
report() {
  echo "$passed passed, $failed failed"
  [ $failed -eq 0 ]
}
