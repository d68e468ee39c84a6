#!/usr/bin/env bash
# Both console programs read times with one grammar: their manual pages give it
# in one text, the section "Times and spans", word for word.
#   same-times-text.sh MANUAL_PAGE MANUAL_PAGE
set -u
section() { sed -n '/^\.SS Times and spans$/,/^\.S[HS] /p' "$1" | sed '$d'; }
first=$(section "$1")
[ -n "$first" ] || { echo "$1 has no section \"Times and spans\""; exit 1; }
diff <(echo "$first") <(section "$2") || { echo "the sections \"Times and spans\" differ"; exit 1; }
