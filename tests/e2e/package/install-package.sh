#!/usr/bin/env bash
# Installs the release as a user does: scripts/package makes the zip of the
# kind under test (win32 or win64), which is
# unzipped into a fresh folder whose path holds a blank, and the driver's Wine
# prefix is removed so that it starts fresh, without VLC. Then scripts/order
# writes the command line that the driver starts the recorder with.
# Usage: install-package.sh WORK_FOLDER WINE_PREFIX KIND
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
work=$1
prefix=$2
kind=$3

rm -rf "$work" "$prefix" "$prefix.boot.log"
install="$work/Mes programmes/Velmora"
mkdir -p "$install"
"$source_dir/scripts/package" "$kind" "$work/velmora-$kind.zip" >/dev/null
unzip -q "$work/velmora-$kind.zip" -d "$install"

windows_install="Z:${install//\//\\}"
"$source_dir/scripts/order" --program "$windows_install\\Velmora_Recorder.exe" \
  --title "Le journal de 20 h — édition spéciale" --channel "France 2" --mrl "udp://@239.0.0.1:1234" \
  --file "$windows_install\\journal.mpg" --profile "DVD MPEG-2" --start now-60 --stop now+60 >"$work/order.txt"
echo "Installed in $install; order: $(cat "$work/order.txt")"
