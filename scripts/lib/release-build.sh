# The Linux console programs, optimised and without sanitizers, as they are run
# and measured (sourced, not run). build_release BUILD_ARGUMENTS... configures
# build/release once more and builds with the arguments given to cmake --build;
# the programs land in build/release/bin.
build_release() {
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF \
    -DVELMORA_BIN_DIR="$root/build/release/bin" >/dev/null
  cmake --build "$root/build/release" "$@"
}
