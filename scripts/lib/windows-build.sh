# The Windows builds, for the scripts that build them (sourced, not run).
# windows_build_dir KIND / windows_bin_dir KIND: where a kind (win32, win64) is
# built and where its programs land; configure_windows_build KIND makes the
# build folder once.

windows_build_dir() { echo "$root/build/$1"; }

windows_bin_dir() {
  case $1 in
    win32) echo "$root/build/bin" ;;
    win64) echo "$root/build/bin64" ;;
  esac
}

configure_windows_build() {
  local toolchain
  case $1 in
    win32) toolchain=mingw-i686 ;;
    win64) toolchain=mingw-x86_64 ;;
    *) echo "unknown Windows build: $1" >&2; return 2 ;;
  esac
  if [ ! -f "$(windows_build_dir "$1")/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$(windows_build_dir "$1")" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DVELMORA_BIN_DIR="$(windows_bin_dir "$1")" >/dev/null
  fi
}
