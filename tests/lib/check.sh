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

# True when no program's output file holds a sanitizer finding; otherwise
# shows the start of each file that does.
sanitizer_free() {  # sanitizer_free FILE...
  local file status=0
  while IFS= read -r file; do
    status=1
    echo "$file:"
    head -30 "$file"
  done < <(grep -l "ERROR: \(Address\|Leak\|UndefinedBehavior\)Sanitizer\|runtime error" "$@" 2>/dev/null)
  return $status
}

# Prints the counts; true when nothing failed.
report() {
  echo "$passed passed, $failed failed"
  [ $failed -eq 0 ]
}
