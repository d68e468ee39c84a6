#!/usr/bin/env bash
# Checks the manual page: groff formats it without a warning, it describes every
# option the program's --help names, and it carries the program's version.
#   check-manual-page.sh PROGRAM MANUAL_PAGE
set -u
program=$1
page=$2
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"

formats_cleanly() {
  local warnings
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}
check "groff formats the manual page without a warning" formats_cleanly

plain=$(sed 's/\\-/-/g' "$page")
for option in $("$program" --help | grep -o -- '--[a-z-]*[a-z]' | sort -u); do
  check "the manual page describes $option" grep -qF -- "$option" <<<"$plain"
done

version=$("$program" --version | sed -n 's/^velmora-recorder //p')
check "the manual page is of version $version" \
  grep -q "^\.TH VELMORA-RECORDER 1 [0-9-]* \"Velmora $version\"" "$page"
report
