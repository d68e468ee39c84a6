#!/usr/bin/env bash
# End-to-end tests of velmora-recorder's options against a real libvlc and a loopback
# broadcast: a recording ordered with options, SIGHUP in the middle, a media address
# of several lines (through a temporary playlist), the answers that record nothing and
# the bad orders. Prints "N passed, N failed" and fails when any case fails.
#   velmora-recorder-options-test.sh PROGRAM VERSION
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/broadcast.sh"
program=$1
version=$2
source_dir=${VELMORA_SOURCE:?}
work=$(mktemp -d /tmp/velmora-options-XXXXXX)
cleanup() {
  stop_servers
  rm -rf "$work"
}
trap cleanup EXIT
# The user's own configuration stays out of the tests.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/home/run
mkdir -p "$XDG_CONFIG_HOME/velmora" "$XDG_RUNTIME_DIR"
cp "$source_dir/samples/Programmations/profils.xml" "$XDG_CONFIG_HOME/velmora/"

make_broadcast

# 1. Ten seconds ordered with options: UTF-8 texts and file name, profiles named on the command line.
case_duration() {
  local dir=$work/duration
  mkdir -p "$dir"
  cp "$source_dir/samples/Programmations/profils.xml" "$dir/"
  serve
  timeout 60 "$program" --mrl "http://127.0.0.1:$port/live.ts" --file "$dir/télé à 20 h.ts" \
    --profile 'Copie TS' --title 'Journal télévisé — édition' --channel 'France 2' --duration 10s \
    --profiles "$dir/profils.xml" >"$dir/out.txt" 2>"$dir/err.txt"
  echo $? >"$dir/status"
}
# 2. SIGHUP, as when the terminal closes, ends the recording cleanly.
case_hangup() {
  local dir=$work/hangup
  mkdir -p "$dir"
  serve
  "$program" --mrl "http://127.0.0.1:$port/live.ts" --file "$dir/hangup.mpg" --profile 'DVD MPEG-2' \
    --start now --stop +30m >"$dir/out.txt" 2>"$dir/err.txt" &
  local pid=$!
  sleep 8
  kill -HUP "$pid"
  wait "$pid"
  echo $? >"$dir/status"
}
# 3. An address with an option line goes through a playlist in the runtime folder.
case_playlist() {
  local dir=$work/playlist
  mkdir -p "$dir"
  serve
  "$program" --mrl "http://127.0.0.1:$port/live.ts"$'\n'"#EXTVLCOPT:http-reconnect" --file "$dir/playlist.ts" \
    --profile 'Copie TS' --duration 30m >"$dir/out.txt" 2>"$dir/err.txt" &
  local pid=$!
  sleep 8
  kill -TERM "$pid"
  wait "$pid"
  echo $? >"$dir/status"
}

# 4. Texts Windows-1252 lacks, and values that look like options joined to theirs.
texts_name='TVP Łódź — Ελλάδα Первый 日本 📺.ts'
case_texts() {
  local dir=$work/texts
  mkdir -p "$dir"
  serve
  timeout 60 "$program" --mrl "http://127.0.0.1:$port/live.ts" --file="$dir/$texts_name" --profile='Copie TS' \
    --title=--help --channel='--mrl' --duration=6s >"$dir/out.txt" 2>"$dir/err.txt"
  echo $? >"$dir/status"
}

case_duration & c1=$!
case_hangup & c2=$!
case_playlist & c3=$!
case_texts & c4=$!
wait $c1 $c2 $c3 $c4

valid_stream() { ffprobe -v error -show_entries format=format_name -of csv=p=0 "$1" >"$1.probe" 2>&1 && grep -q "$2" "$1.probe"; }
percents() { grep -o '[0-9]* %' "$1" | tr -d ' %'; }
from_zero_to_full() {
  local shown
  shown=$(percents "$1" | tr '\n' ' ')
  # 0 first, half way, then the end at the first tick past 102.5 %: the tick at the full duration
  # when the start-up was quick enough for it to come before, else that very tick.
  [[ "$shown" =~ ^0\ 5[0-9]\ (10[0-2]\ )?(10[2-9]|1[1-9][0-9])\ $ ]] || { echo "     progress: $shown"; return 1; }
}
written_back() { [ "$(grep -c $'\r$' "$1")" -eq 4 ]; }

check "options: a recording ends by itself with code 0" [ "$(cat "$work/duration/status")" = 0 ]
check "options: says which profiles file it uses" \
  [ "$(head -1 "$work/duration/out.txt")" = "Profils : $work/duration/profils.xml" ]
check "options: the progress goes from 0 % to 100 % and ends past it" from_zero_to_full "$work/duration/out.txt"
check "options: the UTF-8 file name is the one written" valid_stream "$work/duration/télé à 20 h.ts" mpegts
check "options: the named profiles are written back" written_back "$work/duration/profils.xml"
check "SIGHUP ends the recording with code 0" [ "$(cat "$work/hangup/status")" = 0 ]
check "SIGHUP leaves a valid MPEG-2 program stream" valid_stream "$work/hangup/hangup.mpg" mpeg
check "the user's profiles are found and written back" written_back "$XDG_CONFIG_HOME/velmora/profils.xml"
check "an address of several lines records through a runtime playlist" valid_stream "$work/playlist/playlist.ts" mpegts
check "any character records: code 0" [ "$(cat "$work/texts/status")" = 0 ]
check "the file name keeps every character" valid_stream "$work/texts/$texts_name" mpegts
check "the chain and the summary name the file in UTF-8" \
  [ "$(grep -c -F "$work/texts/$texts_name" "$work/texts/out.txt")" = 2 ]
check "the runtime playlist is gone afterwards" [ -z "$(find "$XDG_RUNTIME_DIR" -name '*.m3u')" ]

answers() {
  local help
  help=$("$program" --help) || return 1
  [[ "$help" == "Utilisation : velmora-recorder --mrl ADRESSE --file FICHIER"* ]] &&
    [ "$(echo "$help" | wc -L)" -lt 80 ] && [ "$("$program" --version)" = "velmora-recorder $version" ] &&
    "$program" --list-profiles >"$work/list.txt" &&
    [ "$(head -1 "$work/list.txt")" = "Profils : $XDG_CONFIG_HOME/velmora/profils.xml" ] &&
    grep -q '^"DVD MPEG-2" *sout=#transcode{vcodec=mp2v' "$work/list.txt"
}
check "--help, --version and --list-profiles answer with code 0" answers
orders_this_program() {
  [ "$("$source_dir/scripts/order" --posix --mrl x --file y)" = "velmora-recorder --mrl x --file y" ] &&
    [ "$("$source_dir/scripts/order" --posix --mrl x --file y --title=--help --channel 'TVP Łódź')" = \
      "velmora-recorder --mrl x --file y --title=--help --channel 'TVP Łódź'" ] &&
    [ "$("$source_dir/scripts/order" --posix --launch-parameters --mrl x --file y)" = \
      "velmora-recorder ENR_MRL=78 ENR_FILENAME=79" ]
}
check "scripts/order --posix orders velmora-recorder, with options (any text) or launch parameters" orders_this_program

bad_order() {  # bad_order MESSAGE_START ARGUMENT...: refused with code 2 and one line naming the option
  local out err status
  out=$("$program" "${@:2}" 2>"$work/err.txt")
  status=$?
  err=$(cat "$work/err.txt")
  [ $status -eq 2 ] && [ -z "$out" ] && [ "$(echo "$err" | wc -l)" -eq 1 ] && [[ "$err" == "$1"* ]] ||
    { echo "     $*: status $status, $err"; return 1; }
}
check "an unknown option is refused" bad_order "--channnel : option inconnue" --mrl x --file y --channnel 2
check "a missing value is refused" bad_order "--file : valeur manquante" --mrl x --file
check "a bad time is refused" bad_order "--stop : « 25:00 » n'est pas une heure" --mrl x --file y --stop 25:00
check "a stop of day alone more than 12 hours on is refused, with what was read" \
  bad_order "--stop : « $(date -d '-1 min' +%H:%M) » se lit $(date -d 'tomorrow -1 min' '+%Y-%m-%d %H:%M'), 23 h 5" \
  --mrl x --file y --stop "$(date -d '-1 min' +%H:%M)"
in_paris() { TZ=Europe/Paris "$@"; }
check "a time the clock shows twice when summer time ends is refused, naming both instants" in_paris bad_order \
  "--stop : « 2030-10-27 02:30 » a lieu deux fois (l'horloge recule au passage à l'heure d'hiver) ; donnez le décalage voulu : 2030-10-27 02:30+02:00 ou 2030-10-27 02:30+01:00" \
  --mrl x --file y --stop '2030-10-27 02:30'
check "a bad span is refused" bad_order "--duration : « 1 heure » n'est pas une durée" --mrl x --file y --duration '1 heure'
check "launch parameters and options are refused together" bad_order "ENR_TITLE=4142 : les paramètres ENR_" \
  ENR_TITLE=4142 --mrl x --file y
check "a closing brace in the file name is refused" bad_order "--file : 'a}.ts' n'est pas un nom de fichier correct" \
  --mrl x --file 'a}.ts'
check "a text that is not UTF-8 is refused" bad_order "--title : ce texte n'est pas de l'UTF-8" --mrl x --file y \
  --title $'\xe9'
check "an option as the next argument is a missing value" bad_order "--title : valeur manquante" \
  --mrl x --file y --title --help

for dir in duration hangup playlist texts; do
  check "no sanitizer finding in $dir" sanitizer_free "$work/$dir/err.txt"
done
report
