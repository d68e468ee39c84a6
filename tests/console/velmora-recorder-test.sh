#!/usr/bin/env bash
# End-to-end tests of velmora-recorder against a real libvlc and a loopback broadcast:
# a recording that ends by itself, SIGTERM and SIGHUP in the middle, a stalled input
# restarted, recordings that fail and say so (a full device among them), and bad orders. Prints "N passed, N failed"
# and fails when any case fails.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/broadcast.sh"
program=$(readlink -f "$1")
source_dir=${VELMORA_SOURCE:?}
work=$(mktemp -d /tmp/velmora-console-XXXXXX)
# Another user runs some cases: a folder it may not write to stays so even when these tests run as root.
chmod 755 "$work"
other_user=()
[ "$(id -u)" = 0 ] && other_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
cleanup() {
  stop_servers
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap cleanup EXIT

hex() { printf '%s' "$1" | iconv -f UTF-8 -t WINDOWS-1252 | od -An -tx1 | tr -d ' \n'; }

make_broadcast

# A folder with the program and its profiles, as it is installed: no "Listes" folder.
install_in() {
  mkdir -p "$1/Programmations"
  cp "$program" "$1/"
  cp "$source_dir/samples/Programmations/profils.xml" "$1/Programmations/"
}

# An order whose planned end (102.5 % of the duration) falls about 12 s from now:
# start k minutes before this minute, stop at this minute, 1.5 k s past it.
order_ending_soon() {
  local now seconds k
  now=$(date +%s)
  seconds=$((now % 60))
  k=$(( (2 * (seconds + 12) + 2) / 3 ))
  echo "ENR_START=$(date -d "@$((now - seconds - 60 * k))" +%Y%m%d%H%M) ENR_STOP=$(date -d "@$((now - seconds))" +%Y%m%d%H%M)"
}
order_for_half_an_hour() { echo "ENR_START=$(date +%Y%m%d%H%M) ENR_STOP=$(date -d '+30 minutes' +%Y%m%d%H%M)"; }

# start DIR ARGS...: starts the recorder in DIR (as another user when $as_other is set), sets $pid.
start() {
  local dir=$1
  shift
  local prefix=()
  [ -n "${as_other:-}" ] && prefix=("${other_user[@]}")
  (cd "$dir" && exec "${prefix[@]}" ./velmora-recorder "$@" >"$dir/out.txt" 2>"$dir/err.txt") &
  pid=$!
}
# finish DIR [SIGNAL]: sends SIGNAL, if any, and keeps the exit status.
finish() {
  [ $# -gt 1 ] && kill "-$2" "$pid"
  wait "$pid"
  echo $? >"$1/status"
}
# record_for SECONDS SIGNAL DIR ARGS...: a recording of half an hour ended by SIGNAL after SECONDS.
record_for() {
  local seconds=$1 signal=$2 dir=$3
  shift 3
  start "$dir" $(order_for_half_an_hour) "$@"
  sleep "$seconds"
  finish "$dir" "$signal"
}

# 1. A short recording ends by itself. It runs as a user who may not write to the program's
#    folder: profils.xml already holds the written form, so nothing needs writing.
case_short() {
  local dir=$work/short
  install_in "$dir"
  mkdir "$dir/out" && chmod 777 "$dir/out"
  chmod 555 "$dir" "$dir/Programmations"
  stat -c %i "$dir/Programmations/profils.xml" >"$work/short.inode"
  serve
  as_other=1 start "$dir" $(order_ending_soon) \
      "ENR_FILENAME=$(hex "$dir/out/short.ts")" "ENR_MRL=$(hex "http://127.0.0.1:$port/live.ts")" \
      "ENR_PROFILE=$(hex 'Copie TS')" "ENR_TITLE=$(hex 'Journal télévisé')"
  finish "$dir"
}
# 2. SIGTERM in the middle stops and cleans up the recording; a profils.xml that the reader
#    understood whole, but not in the written form, is written back.
case_term() {
  local dir=$work/term
  install_in "$dir"
  { printf '<?xml version="1.0" encoding="windows-1252"?>\n<profils>\n'
    sed 's/^/  /' "$source_dir/samples/Programmations/profils.xml"
    printf '</profils>\n'; } >"$dir/Programmations/profils.xml"
  serve
  record_for 8 TERM "$dir" "ENR_FILENAME=$(hex "$dir/term.mpg")" "ENR_MRL=$(hex "http://127.0.0.1:$port/live.ts")" \
      "ENR_PROFILE=$(hex 'DVD MPEG-2')"
}
# 3. A stalled broadcast is restarted after more than 25 s without growth, into the same file.
#    Its profils.xml is in UTF-16: read, and left as it is.
case_stall() {
  local dir=$work/stall
  install_in "$dir"
  iconv -f WINDOWS-1252 -t UTF-16 "$source_dir/samples/Programmations/profils.xml" >"$dir/Programmations/profils.xml"
  cp "$dir/Programmations/profils.xml" "$dir/profils.utf16"
  serve --stall-after 3
  start "$dir" $(order_for_half_an_hour) "ENR_FILENAME=$(hex "$dir/stall.ts")" \
      "ENR_MRL=$(hex "http://127.0.0.1:$port/live.ts")" "ENR_PROFILE=$(hex 'Copie TS')"
  local waited=0
  while ! grep -q "redémarrage" "$dir/out.txt" 2>/dev/null && [ $waited -lt 60 ]; do sleep 1; waited=$((waited + 1)); done
  stat -c %s "$dir/stall.ts" >"$dir/size.at-restart" 2>/dev/null || echo 0 >"$dir/size.at-restart"
  sleep 6
  finish "$dir" TERM
}
# 4. SIGHUP ends the recording as SIGTERM does: the AVI gets its index. The address has
#    option lines, so it goes through a temporary playlist, without "Listes" beside the program.
case_hup() {
  local dir=$work/hup
  install_in "$dir"
  mkdir "$dir/tmp"
  serve
  TMPDIR=$dir/tmp record_for 8 HUP "$dir" "ENR_FILENAME=$(hex "$dir/hup.avi")" \
      "ENR_MRL=$(hex "$(printf 'http://127.0.0.1:%s/live.ts\r\n#EXTVLCOPT:network-caching=300' "$port")")" \
      "ENR_PROFILE=$(hex 'Audio MP3')"
}
# 5. A closed port: the engine's errors are shown once each, also after the input is restarted.
case_refused() {
  local dir=$work/refused
  install_in "$dir"
  start "$dir" $(order_for_half_an_hour) "ENR_FILENAME=$(hex "$dir/refused.ts")" \
      "ENR_MRL=$(hex "http://127.0.0.1:1/live.ts")" "ENR_PROFILE=$(hex 'Copie TS')"
  local waited=0
  while ! grep -q "redémarrage" "$dir/out.txt" 2>/dev/null && [ $waited -lt 60 ]; do sleep 1; waited=$((waited + 1)); done
  sleep 3
  finish "$dir" TERM
}
# 6. Recordings that write nothing.
case_failing() {  # case_failing NAME FILE-NAME-ARGUMENT [ADDRESS [PROFILE]]
  local dir=$work/$1
  install_in "$dir"
  mkdir "$dir/lecture-seule" && chmod 555 "$dir/lecture-seule"
  serve
  local address=${3:-http://127.0.0.1:$port/live.ts}
  as_other=${as_other:-} record_for 5 TERM "$dir" ${2:+"$2"} "ENR_MRL=$(hex "$address")" "ENR_PROFILE=$(hex "${4:-Copie TS}")"
}

# 7. /dev/full as the file: the engine's first write fails and the recording ends by itself.
case_full_device() {
  local dir=$work/full
  install_in "$dir"
  serve
  start "$dir" $(order_for_half_an_hour) "ENR_FILENAME=$(hex /dev/full)" \
      "ENR_MRL=$(hex "http://127.0.0.1:$port/live.ts")" "ENR_PROFILE=$(hex 'Copie TS')"
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 60 ]; do sleep 1; waited=$((waited + 1)); done
  kill -0 "$pid" 2>/dev/null && { echo "still recording after 60 s" >"$dir/not-ended"; kill -TERM "$pid"; }
  finish "$dir"
}

case_short & c1=$!
case_term & c2=$!
case_stall & c3=$!
case_hup & c4=$!
case_refused & c5=$!
as_other=1 case_failing readonly "ENR_FILENAME=$(hex "$work/readonly/lecture-seule/x.ts")" & f1=$!
case_full_device & f2=$!
case_failing folder "ENR_FILENAME=$(hex "$work/folder/lecture-seule")" & f3=$!
case_failing empty "ENR_FILENAME=" & f4=$!
case_failing absent "" & f5=$!
case_failing missing "ENR_FILENAME=$(hex "$work/missing/x.ts")" /nonexistent/source.ts "Télé inconnue" & f6=$!
wait $c1 $c2 $c3 $c4 $c5 $f1 $f2 $f3 $f4 $f5 $f6

valid_stream() { ffprobe -v error -show_entries format=format_name -of csv=p=0 "$1" >"$1.probe" 2>&1 && grep -q "$2" "$1.probe"; }
written_back() { grep -q '></profil>' "$1/Programmations/profils.xml" && [ "$(grep -c $'\r$' "$1/Programmations/profils.xml")" -eq 4 ]; }
status_is() { [ "$(cat "$work/$1/status")" = "$2" ]; }
summary_says() { grep -q "^Bilan : « .* »,.*$2" "$work/$1/out.txt"; }
# The top-level chunks of a RIFF file hold the AVI index "idx1".
avi_indexed() {
  python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
position, chunks = 12, []
while data[:4] == b"RIFF" and position + 8 <= len(data):
    chunks.append(data[position:position + 4])
    position += 8 + (struct.unpack("<I", data[position + 4:position + 8])[0] + 1) // 2 * 2
sys.exit(0 if b"idx1" in chunks else 1)
EOF
}

check "short recording ends by itself with code 0" status_is short 0
check "short recording wrote a transport stream" valid_stream "$work/short/out/short.ts" mpegts
check "short recording reached the end of its gauge" grep -q "10[0-9] %" "$work/short/out.txt"
check "profils.xml already in the written form is not written, in a read-only folder" \
  cmp -s "$source_dir/samples/Programmations/profils.xml" "$work/short/Programmations/profils.xml"
check "profils.xml keeps its inode" [ "$(stat -c %i "$work/short/Programmations/profils.xml")" = "$(cat "$work/short.inode")" ]
check "short recording ends with its summary" summary_says short "Ko ([0-9]* octets), 00:00:[0-9]* d'enregistrement, 0 redémarrage de l'entrée"
check "SIGTERM ends the recording with code 0" status_is term 0
check "SIGTERM leaves a valid MPEG-2 program stream" valid_stream "$work/term/term.mpg" mpeg
check "a profils.xml understood whole is written back in the written form" written_back "$work/term"
check "stalled input is restarted" grep -q "redémarrage" "$work/stall/out.txt"
check "restarted input appends to the same file" \
  [ "$(stat -c %s "$work/stall/stall.ts")" -gt "$(cat "$work/stall/size.at-restart")" ]
check "the summary counts the restart" summary_says stall "1 redémarrage de l'entrée"
check "a profile of a UTF-16 profils.xml is found" grep -q "^sout=#duplicate{dst=std{access=file,mux=ts," "$work/stall/out.txt"
check "a UTF-16 profils.xml stays byte for byte" cmp -s "$work/stall/profils.utf16" "$work/stall/Programmations/profils.xml"
check "SIGHUP ends the recording with code 0" status_is hup 0
check "SIGHUP leaves an AVI with its index" avi_indexed "$work/hup/hup.avi"
check "without Listes the temporary playlist needs no folder beside the program" \
  [ -z "$(ls -A "$work/hup/tmp")" -a ! -e "$work/hup/Listes" -a -s "$work/hup/hup.avi" ]
check "a closed port ends with code 1" status_is refused 1
check "the engine's errors are shown" grep -q "^Erreur du moteur VLC : .*127.0.0.1:1" "$work/refused/err.txt"
check "each engine error is shown once, also after a restart" \
  [ -z "$(grep '^Erreur du moteur VLC' "$work/refused/err.txt" | sort | uniq -d)" ]
check "a closed port is summed up as no recording" grep -q "^Rien n'a été enregistré.$" "$work/refused/err.txt"
for name in readonly full folder empty absent missing; do
  check "$name: nothing recorded ends with code 1" status_is $name 1
  check "$name: the engine says why" grep -q "^Erreur du moteur VLC : " "$work/$name/err.txt"
  check "$name: the summary is shown" summary_says $name ""
done
check "a read-only folder is named in the engine's error" grep -q "Permission denied" "$work/readonly/err.txt"
check "a full disk is named in the engine's error" grep -q "No space left on device" "$work/full/err.txt"
check "a full disk ends the recording by itself" [ ! -f "$work/full/not-ended" ]
check "a full disk is named in the summary" summary_says full "écriture interrompue : le disque est plein"
check "a profile that profils.xml lacks is named" \
  grep -q "^Profil « Télé inconnue » introuvable : la chaîne par défaut est utilisée.$" "$work/missing/err.txt"
check "a profile that profils.xml has is not" [ -z "$(grep -l '^Profil' "$work"/*/err.txt | grep -v missing)" ]

bad_order() {  # bad_order STATUS MESSAGE ARGUMENTS...
  local output
  output=$(cd "$work" && "$program" "${@:3}" 2>&1)
  [ $? -eq "$1" ] && [ "$output" = "$2" ]
}
check "a bad hexadecimal pair is refused with the error box's message" \
  bad_order 2 "'0xG1' n'est pas une valeur entière correcte." ENR_TITLE=41G1
check "an impossible date is refused with the error box's message" \
  bad_order 2 "''2007/13/25 18:30:0.0'' ne correspond pas à une date et une heure correctes." ENR_START=200713251830
check "a double quote in the file name is refused before anything is recorded" \
  bad_order 2 "'rec/a\"b}c,d.ts' n'est pas un nom de fichier correct : le caractère \" y est interdit." \
  "ENR_FILENAME=$(hex 'rec/a"b}c,d.ts')" "ENR_MRL=$(hex "http://127.0.0.1:1/")"
check "nothing is made for a refused order" [ ! -e "$work/rec" ]

for dir in short term stall hup refused readonly full folder empty absent missing; do
  check "no sanitizer finding in $dir" sanitizer_free "$work/$dir/err.txt"
  if grep -qi "pulseaudio\|audio output error" "$work/$dir/err.txt"; then
    fail "the engine opened a sound output in $dir:"; grep -i "audio" "$work/$dir/err.txt"
  fi
done
report
