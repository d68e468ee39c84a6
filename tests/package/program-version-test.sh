#!/usr/bin/env bash
# Each Linux program's --version names the program and the version the Debian package
# is made as (packaging/debian/changelog), alone on standard output, and ends with 0.
#   program-version-test.sh CHANGELOG PROGRAM...
set -u
changelog=$1
programs=("${@:2}")
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"

packaged=$(dpkg-parsechangelog -l "$changelog" -S Version) || fail "the changelog gives a version"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for program in "${programs[@]}"; do
  name=$(basename "$program")
  "$program" --version >"$scratch/out" 2>"$scratch/err"
  status=$?
  check "$name --version ends with 0" [ "$status" -eq 0 ]
  check "$name --version prints \"$name $packaged\"" [ "$(cat "$scratch/out")" = "$name $packaged" ]
  check "$name --version writes nothing on standard error" [ ! -s "$scratch/err" ]
done
report
