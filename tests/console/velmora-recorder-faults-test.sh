#!/usr/bin/env bash
# End-to-end tests of what goes wrong around a velmora-recorder run, against a real libvlc and a
# loopback broadcast: a stop time moved while it records (SIGUSR1 with a value), a second recorder
# given the same file, a disk that fills, and profiles files that may not or cannot be written back.
# The cases with a file system of their own mount a small tmpfs and need root; the others run anyway.
# Prints "N passed, N failed" and fails when any case fails.
#   velmora-recorder-faults-test.sh PROGRAM
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/broadcast.sh"
program=$(readlink -f "$1")
source_dir=${VELMORA_SOURCE:?}
work=$(mktemp -d /tmp/velmora-faults-XXXXXX)
chmod 755 "$work"
# The cases run in subshells: the mounts are listed in a file, as the servers are.
cleanup() {
  stop_servers
  local mount
  [ -f "$work/mounts" ] && while read -r mount; do umount "$mount"; done <"$work/mounts"
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/home/run
mkdir -p "$XDG_CONFIG_HOME/velmora" "$XDG_RUNTIME_DIR"
cp "$source_dir/samples/Programmations/profils.xml" "$XDG_CONFIG_HOME/velmora/"
# The program, not the shell's builtin, which has no --queue.
kill_program=$(type -P kill)
as_root=false
[ "$(id -u)" = 0 ] && as_root=true

make_broadcast

# small_disk DIR SIZE: a tmpfs of SIZE mounted on DIR.
small_disk() {
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2" tmpfs "$1" && echo "$1" >>"$work/mounts"
}
# Until FILE holds 100 KB, for at most 30 s: the recording is under way.
wait_for_growth() {
  local waited=0
  while [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -lt 102400 ] && [ $waited -lt 300 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
}
# end_within PID SECONDS: waits for PID to end by itself and prints the seconds waited; a recorder
# still running then is stopped, and the call fails.
end_within() {
  local waited=0
  while kill -0 "$1" 2>/dev/null && [ $waited -lt "$2" ]; do sleep 1; waited=$((waited + 1)); done
  echo $waited
  kill -0 "$1" 2>/dev/null || return 0
  kill -TERM "$1"
  return 1
}
# Understood whole but not in the written form: a good recording writes it back.
not_written_form() { sed 's/><\/profil>/\/>/' "$source_dir/samples/Programmations/profils.xml"; }

# record DIR [PREFIX...] -- ARGS...: a recording of the broadcast into $file (by default DIR/out.ts),
# its output and status in DIR; ended by SIGTERM once the file holds 100 KB, unless $by_itself is set.
record() {
  local dir=$1 file=${file:-$1/out.ts}
  shift
  local prefix=()
  while [ "$1" != -- ]; do prefix+=("$1"); shift; done
  shift
  serve
  timeout 120 "${prefix[@]}" "$program" --mrl "http://127.0.0.1:$port/live.ts" --file "$file" \
    --profile 'Copie TS' --duration 30m "$@" >"$dir/out.txt" 2>"$dir/err.txt" &
  local pid=$!
  if [ -z "${by_itself:-}" ]; then
    wait_for_growth "$file"
    kill -TERM "$pid"
  fi
  wait "$pid"
  echo $? >"$dir/status"
}

# 1. The stop of a 10 s recording moves while it records: a signal without a value changes
#    nothing, 600 s from now puts the end ahead, 3 s from now ends it by itself soon after.
case_moved() {
  local dir=$work/moved
  mkdir -p "$dir"
  serve
  "$program" --mrl "http://127.0.0.1:$port/live.ts" --file "$dir/out.ts" --profile 'Copie TS' --duration 10s \
    >"$dir/out.txt" 2>"$dir/err.txt" &
  local pid=$!
  wait_for_growth "$dir/out.ts"
  "$kill_program" -USR1 "$pid"
  # One SIGUSR1 sent while another is pending would be lost: signals of this kind are not queued.
  sleep 1
  "$kill_program" --signal USR1 --queue 600 "$pid"
  # Past the first end, which the monitor's tick at 15 s would have seen.
  sleep 14
  "$kill_program" --signal USR1 --queue 3 "$pid"
  end_within "$pid" 30 >/dev/null || echo "still running" >"$dir/ended"
  wait "$pid"
  echo $? >"$dir/status"
}
# 2. 0 seconds from now ends the recording at once.
case_ended() {
  local dir=$work/ended
  mkdir -p "$dir"
  serve
  "$program" --mrl "http://127.0.0.1:$port/live.ts" --file "$dir/out.ts" --profile 'Copie TS' --duration 30m \
    >"$dir/out.txt" 2>"$dir/err.txt" &
  local pid=$!
  wait_for_growth "$dir/out.ts"
  "$kill_program" --signal USR1 --queue 0 "$pid"
  end_within "$pid" 10 >"$dir/waited"
  wait "$pid"
  echo $? >"$dir/status"
}
# 3. A second recorder given the file the first one writes is refused at once; the first goes on.
case_locked() {
  local dir=$work/locked
  mkdir -p "$dir"
  serve
  "$program" --mrl "http://127.0.0.1:$port/live.ts" --file "$dir/journal télé.ts" --profile 'Copie TS' \
    --duration 30m >"$dir/out.txt" 2>"$dir/err.txt" &
  local pid=$!
  wait_for_growth "$dir/journal télé.ts"
  timeout 20 "$program" --mrl "http://127.0.0.1:$port/live.ts" --file "$dir/journal télé.ts" --duration 30m \
    >"$dir/second.out" 2>"$dir/second.err"
  echo $? >"$dir/second.status"
  sleep 3
  kill -TERM "$pid"
  wait "$pid"
  echo $? >"$dir/status"
}
# 4. The disk fills while it records.
case_full() {
  local dir=$work/full
  small_disk "$dir/disk" 1m || return
  by_itself=1 file=$dir/disk/out.ts record "$dir" --
}
# 5. profils.xml read-only by its mode, in a read-only folder, on a read-only mount: left as it is.
case_read_only_mode() {
  local dir=$work/mode
  mkdir -p "$dir"
  not_written_form >"$dir/profils.xml"
  chmod 444 "$dir/profils.xml"
  cp "$dir/profils.xml" "$dir/profils.before"
  record "$dir" -- --profiles "$dir/profils.xml"
}
case_read_only_folder() {
  local dir=$work/folder
  mkdir -p "$dir/profiles"
  chmod 777 "$dir"
  not_written_form >"$dir/profiles/profils.xml"
  chmod 666 "$dir/profiles/profils.xml"
  cp "$dir/profiles/profils.xml" "$dir/profils.before"
  chmod 555 "$dir/profiles"
  record "$dir" setpriv --reuid=65534 --regid=65534 --clear-groups -- --profiles "$dir/profiles/profils.xml"
}
case_read_only_mount() {
  local dir=$work/mount
  small_disk "$dir/profiles" 1m || return
  not_written_form >"$dir/profiles/profils.xml"
  cp "$dir/profiles/profils.xml" "$dir/profils.before"
  mount -o remount,ro "$dir/profiles" || return
  record "$dir" -- --profiles "$dir/profiles/profils.xml"
}
# 6. A write-back that fails for another reason: its folder's disk is full.
case_write_back_fails() {
  local dir=$work/fails
  small_disk "$dir/profiles" 64k || return
  not_written_form >"$dir/profiles/profils.xml"
  cp "$dir/profiles/profils.xml" "$dir/profils.before"
  head -c 1M /dev/zero >"$dir/profiles/filler" 2>/dev/null
  record "$dir" -- --profiles "$dir/profiles/profils.xml"
}

case_moved & c1=$!
case_ended & c2=$!
case_locked & c3=$!
case_read_only_mode & c4=$!
pids=($c1 $c2 $c3 $c4)
if $as_root; then
  case_full & pids+=($!)
  case_read_only_folder & pids+=($!)
  case_read_only_mount & pids+=($!)
  case_write_back_fails & pids+=($!)
else
  echo "skip the cases with a tmpfs or another user of their own: they need root"
fi
wait "${pids[@]}"

valid_stream() { ffprobe -v error -show_entries format=format_name -of csv=p=0 "$1" >"$1.probe" 2>&1 && grep -q mpegts "$1.probe"; }
status_is() { [ "$(cat "$work/$1/status")" = "$2" ]; }
new_stops() { grep -c "^Nouvelle fin : [0-9-]* [0-9:]* (dans $2 s)$" "$work/$1/out.txt"; }
summary_ends() { grep -q "^Bilan : « .* », .*$2\$" "$work/$1/out.txt"; }
left_as_it_was() {
  status_is "$1" 0 && cmp -s "$work/$1/profils.before" "$work/$1/$2" && ! grep -q "Profils non" "$work/$1/err.txt"
}

check "SIGUSR1 without a value is told and changes nothing" \
  grep -q "^SIGUSR1 sans valeur : la fin ne change pas" "$work/moved/err.txt"
check "SIGUSR1 with 600 prints the new stop" [ "$(new_stops moved 600)" = 1 ]
check "the moved stop keeps the recording past its first end" \
  grep -q "00:00:\(1[7-9]\|[2-5][0-9]\) d'enregistrement" "$work/moved/out.txt"
check "SIGUSR1 with 3 prints the new stop" [ "$(new_stops moved 3)" = 1 ]
check "the recording ends by itself at the moved stop, with code 0" \
  [ ! -f "$work/moved/ended" -a "$(cat "$work/moved/status")" = 0 ]
check "the moved recording is a valid stream" valid_stream "$work/moved/out.ts"
check "SIGUSR1 with 0 ends the recording at once, with code 0" \
  [ "$(cat "$work/ended/waited")" -le 5 -a "$(cat "$work/ended/status")" = 0 ]
check "a second recorder of the same file is refused with code 2" [ "$(cat "$work/locked/second.status")" = 2 ]
check "the refusal names the file and the other recording" \
  grep -qx "« $work/locked/journal télé.ts » : un autre enregistrement écrit déjà ce fichier." "$work/locked/second.err"
check "the first recorder goes on and ends with code 0" status_is locked 0
check "the file of the first recorder is a valid stream" valid_stream "$work/locked/journal télé.ts"
check "a read-only profils.xml (mode 0444) is left as it is, code 0" left_as_it_was mode profils.xml
if $as_root; then
  check "a full disk ends the recording with code 1" status_is full 1
  check "a full disk is said on standard error" \
    grep -q "^Écriture impossible dans « $work/full/disk/out.ts » : le disque est plein. L'enregistrement s'arrête.$" \
    "$work/full/err.txt"
  check "a full disk ends the summary" summary_ends full ", écriture interrompue : le disque est plein"
  check "a full disk ends the recording before its time" grep -q "00:00:[0-5][0-9] d'enregistrement" "$work/full/out.txt"
  check "a profils.xml in a read-only folder is left as it is, code 0" left_as_it_was folder profiles/profils.xml
  check "a profils.xml on a read-only mount is left as it is, code 0" left_as_it_was mount profiles/profils.xml
  check "a write-back that fails ends with code 3" status_is fails 3
  check "a write-back that fails is told" \
    grep -q "^Profils non réécrits : Impossible de créer le fichier $work/fails/profiles/profils.xml.$" "$work/fails/err.txt"
  check "a write-back that fails leaves the file whole" cmp -s "$work/fails/profils.before" "$work/fails/profiles/profils.xml"
fi
for dir in "$work"/*/; do
  [ -f "$dir/err.txt" ] && check "no sanitizer finding in $(basename "$dir")" sanitizer_free "$dir/err.txt"
done
report
