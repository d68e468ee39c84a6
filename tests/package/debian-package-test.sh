#!/usr/bin/env bash
# Builds the Debian package with scripts/package --deb, checks it with lintian,
# installs it with apt-get, records a short broadcast with /usr/bin/velmora-recorder
# and purges the package again. Runs as root. Prints "N passed, N failed".
#   debian-package-test.sh VERSION
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/check.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/broadcast.sh"
version=$1
source_dir=${VELMORA_SOURCE:?}
work=$(mktemp -d /tmp/velmora-package-XXXXXX)
apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }
installed() { dpkg-query -W -f='${Status}' velmora-recorder 2>/dev/null | grep -q " installed$"; }
# A package the machine already had is the user's: the test neither replaces nor purges it.
installed_before=false
installed && installed_before=true
cleanup() {
  stop_servers
  if [ "$installed_before" = false ] && dpkg-query -W velmora-recorder >/dev/null 2>&1; then
    apt purge velmora-recorder >/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
finish() { report; exit; }

if [ "$installed_before" = true ]; then
  fail "velmora-recorder is installed already: the test leaves it as it is and tests nothing"
  finish
fi

deb=$work/velmora-recorder_${version}_$(dpkg --print-architecture).deb
if ! "$source_dir/scripts/package" --deb "$deb" >"$work/package.log" 2>&1; then
  cat "$work/package.log"
  fail "scripts/package --deb builds the package"
  finish
fi
lintian_clean() { lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; return 1; }; }
check "lintian reports no error" lintian_clean
depends_on_all() {
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ "$depends" == *libstdc++6* && "$depends" == *libvlc5* && "$depends" == *vlc-plugin-base* ]] ||
    { echo "     Depends: $depends"; return 1; }
}
check "depends on the C++ run time, the engine and its plugins" depends_on_all

if ! apt install "$deb" >"$work/apt.log" 2>&1; then
  cat "$work/apt.log"
  fail "apt-get installs the package"
  finish
fi
check "the program is in /usr/bin" [ -x /usr/bin/velmora-recorder ]
check "--version gives the project's version" [ "$(/usr/bin/velmora-recorder --version)" = "velmora-recorder $version" ]
for program in velmora-recorder velmora-schedule; do
  check "the manual page of $program is installed" [ "$(man -w $program)" = /usr/share/man/man1/$program.1.gz ]
done
check "the sample profiles are a conffile" grep -qx /etc/velmora/profils.xml /var/lib/dpkg/info/velmora-recorder.conffiles

# A short recording, with a user's folders that hold no profiles of their own.
export HOME=$work/home XDG_RUNTIME_DIR=$work/home/run
unset XDG_CONFIG_HOME
mkdir -p "$XDG_RUNTIME_DIR"
make_broadcast
serve
(cd "$work" && timeout 60 /usr/bin/velmora-recorder --mrl "http://127.0.0.1:$port/live.ts" \
  --file recording.mpg --profile 'DVD MPEG-2' --duration 10s >"$work/out.txt" 2>"$work/err.txt")
status=$?
check "a recording from /usr/bin ends by itself with code 0" [ $status -eq 0 ]
check "it uses the system's profiles" [ "$(head -1 "$work/out.txt")" = "Profils : /etc/velmora/profils.xml" ]
probe() { ffprobe -v error -show_entries stream=codec_name -of default=nw=1:nk=1 "$work/recording.mpg" 2>&1 | sort | tr '\n' ' '; }
check "it wrote the profile's MPEG-2 video and audio" [ "$(probe)" = "mp2 mpeg2video " ]
check "the system's profiles are left as installed" [ -z "$(dpkg --verify velmora-recorder)" ]

# The page, served from the package's own files.
page_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/velmora-schedule --db "$work/page.db" serve --listen "127.0.0.1:$page_port" >"$work/serve.txt" 2>&1 &
page_server=$!
page_served() {
  local _
  for _ in $(seq 1 50); do
    python3 -c 'import sys, urllib.request; sys.exit(b"/app.js" not in urllib.request.urlopen(sys.argv[1]).read())' \
      "http://127.0.0.1:$page_port/" 2>/dev/null && return 0
    sleep 0.2
  done
  cat "$work/serve.txt"
  return 1
}
check "velmora-schedule serve serves the page installed in /usr/share/velmora/web" page_served
kill "$page_server"
wait "$page_server" 2>/dev/null

apt purge velmora-recorder >"$work/apt.log" 2>&1
gone() { [ ! -e /usr/bin/velmora-recorder ] && [ ! -e /etc/velmora ]; }
check "apt-get purges the package and its conffile" gone
finish
