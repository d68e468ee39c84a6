#!/usr/bin/env bash
# Checks the manual page: groff formats it without a warning, it describes every
# option the program's --help names, and it carries the program's version.
#   check-manual-page.sh PROGRAM MANUAL_PAGE
set -u
program=$1
page=$2
failed=0
fail() { echo "FAIL $*"; failed=1; }

warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns:"$'\n'"$warnings"

plain=$(sed 's/\\-/-/g' "$page")
for option in $("$program" --help | grep -o -- '--[a-z-]*[a-z]' | sort -u); do
  grep -qF -- "$option" <<<"$plain" || fail "the manual page does not describe $option"
done

version=$("$program" --version | sed -n 's/^velmora-recorder //p')
grep -q "^\.TH VELMORA-RECORDER 1 [0-9-]* \"Velmora $version\"" "$page" || fail "the manual page is not of version $version"

[ $failed -eq 0 ] && echo "ok   the manual page formats cleanly and matches velmora-recorder $version"
exit $failed
