#!/usr/bin/env bash
# Checks a manual page: groff formats it without a warning, it describes every
# option that the program's --help, and each command's, names, and it carries
# the project's version.
#   check-manual-page.sh PROGRAM MANUAL_PAGE VERSION [COMMAND...]
#   (a COMMAND of several words is one argument: "channels import")
set -u
program=$1
page=$2
version=$3
commands=("${@:4}")
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"

formats_cleanly() {
  local warnings
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}
check "groff formats the manual page without a warning" formats_cleanly

help_texts() {
  local command
  "$program" --help || return 1
  for command in "${commands[@]}"; do
    # shellcheck disable=SC2086  # the command's words are separate arguments
    "$program" $command --help || return 1
  done
}
help=$(help_texts) || fail "--help answers for the program and each command"
options=$(grep -o -- '--[a-z-]*[a-z]' <<<"$help" | sort -u)
check "--help names options" [ -n "$options" ]
plain=$(sed 's/\\-/-/g' "$page")
for option in $options; do
  check "the manual page describes $option" grep -qE -- "$option([^a-z-]|$)" <<<"$plain"
done

name=$(basename "$program" | tr '[:lower:]' '[:upper:]')
check "the manual page is of version $version" grep -q "^\.TH $name 1 [0-9-]* \"Velmora $version\"" "$page"
report
