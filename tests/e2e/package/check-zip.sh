#!/usr/bin/env bash
# The release zip holds exactly what a user installs, with the texts in the
# forms the programs and Windows' Notepad expect.
# Usage: check-zip.sh ZIP SOURCE_FOLDER KIND   (KIND: win32 or win64)
set -u
zip=$1
source_dir=$2
case $3 in
  win32) program_kind="PE32 executable (GUI) Intel 80386" ;;
  win64) program_kind="PE32+ executable (GUI) x86-64" ;;
esac
source "$(dirname "${BASH_SOURCE[0]}")/../../lib/check.sh"

listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
check "the zip lists the programs, the two folders and their files" [ "$listing" = \
  "Kellomar.exe LISEZMOI.txt Listes/ Listes/Tuner.m3u Programmations/ Programmations/profils.xml Velmora_Recorder.exe " ]
check "the profiles are the sample profiles, byte for byte" \
  cmp -s <(unzip -p "$zip" Programmations/profils.xml) "$source_dir/samples/Programmations/profils.xml"
check "the tuner playlist is empty but valid, so that Kellomar opens" \
  [ "$(unzip -p "$zip" Listes/Tuner.m3u | od -An -c | tr -s ' ')" = " # E X T M 3 U \r \n" ]

readme=$(mktemp)
trap 'rm -f "$readme"' EXIT
unzip -p "$zip" LISEZMOI.txt >"$readme"
check "LISEZMOI.txt ends every line with CR LF" [ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ]
check "LISEZMOI.txt is Windows-1252, not UTF-8" \
  bash -c '! iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1 && iconv -f WINDOWS-1252 -t UTF-8 "$1" | grep -q "Décompressez"' _ "$readme"
for name in Velmora_Recorder.exe Kellomar.exe; do
  check "$name is a $3 Windows program" bash -c 'unzip -p "$1" "$2" | file - | grep -q "$3"' _ "$zip" "$name" "$program_kind"
done
report
