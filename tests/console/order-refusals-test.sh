#!/usr/bin/env bash
# scripts/order refuses the file names the recorder refuses, with the recorder's
# own message, in each of its forms; it orders the names the recorder takes.
#   order-refusals-test.sh PROGRAM
set -u
program=$1
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$source_dir/tests/lib/check.sh"
order=$source_dir/scripts/order
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

refused_alike() {  # refused_alike FILE_NAME
  local expected status
  "$program" --mrl x --file "$1" >/dev/null 2>"$work/recorder.txt"
  status=$?
  expected=$(cat "$work/recorder.txt")
  [ $status -eq 2 ] || { echo "     the recorder answered $status: $expected"; return 1; }
  local form
  for form in "" --posix "--posix --launch-parameters"; do
    # shellcheck disable=SC2086  # a form of several words is several arguments
    if "$order" $form --mrl x --file "$1" >"$work/order.txt" 2>"$work/order-error.txt"; then
      echo "     order $form printed: $(cat "$work/order.txt")"
      return 1
    fi
    [ "$(cat "$work/order-error.txt")" = "order: $expected" ] ||
      { echo "     order $form: $(cat "$work/order-error.txt"); the recorder: $expected"; return 1; }
  done
}

ordered() {  # ordered FILE_NAME
  "$order" --mrl x --file "$1" >/dev/null && "$order" --posix --mrl x --file "$1" >/dev/null
}

check "a closing brace is refused as the recorder refuses it" refused_alike 'C:\Rec\Film {VF}.mpg'
check "a double quote is refused as the recorder refuses it" refused_alike 'C:\Rec\Le "direct".mpg'
check "a tab is refused as the recorder refuses it, shown as its code" refused_alike $'a\tb.ts'
check "a line break is refused as the recorder refuses it, shown as its code" refused_alike $'a.ts\nsout-keep'
check "a control character is refused as the recorder refuses it" refused_alike $'a\x01b\x1f.ts'
check "brackets, an opening brace, an apostrophe and accents are ordered" ordered "C:\\Rec\\L'été (VF) [1] {2.mpg"
report
