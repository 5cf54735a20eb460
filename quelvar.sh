#!/usr/bin/env bash
# Quelvar's one entry point for players and contributors.
#   ./quelvar.sh run [ARGS...]   set up what is missing, build, stage the game in the per-user folder, start it
#   ./quelvar.sh test            set up, build with warnings as errors, run the suite; then the sanitizer build
#                                with its suite and a short run of every fuzz target
#   ./quelvar.sh build           set up and build (build/)
#   ./quelvar.sh bench [NAME]    build and run the benchmarks (bench_<NAME> only, when given)
#   ./quelvar.sh fuzz NAME [SECONDS]   run one fuzz target longer, on a copy of its seed corpus
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$ROOT"
JOBS=$(nproc 2>/dev/null || echo 2)
FUZZ_SECONDS=${QV_FUZZ_SECONDS:-20}

# Debian packages the build, the tests and the data generator need.
PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev ccache pkg-config
  googletest libgtest-dev
  libbz2-dev libmd-dev libsdl2-dev libpixman-1-dev libpng-dev libjpeg-dev libfreetype-dev libfontconfig-dev
  libvorbis-dev libglu1-mesa-dev
  fonts-liberation fonts-dejavu-core fonts-dejavu-extra fonts-comic-neue fonts-bebas-neue
  icoutils xvfb xauth x11-apps x11-xserver-utils xdotool imagemagick xfonts-base
  python3 python3-pil python3-numpy espeak-ng vorbis-tools sox
)

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure DIR [cmake options...]: configure once; later runs let ninja re-run cmake when needed.
configure() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  fi
}

build_main() {
  configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON
  cmake --build build -j "$JOBS"
}

build_sanitized() {
  # The data set is built and checked by the first build; this one needs only the code.
  configure build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_SANITIZE=ON -DQV_FUZZ=ON -DQV_WERROR=ON -DQV_CONTENT=OFF
  cmake --build build-asan -j "$JOBS"
}

test_env() {
  export SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}

run_fuzzers() {
  local seconds=$1 only=${2:-}
  local work="$ROOT/build-asan/fuzz-work"
  for bin in build-asan/fuzz/fuzz_*; do
    [ -x "$bin" ] || continue
    local name=${bin##*/fuzz_}
    [ -n "$only" ] && [ "$name" != "$only" ] && continue
    rm -rf "$work/$name"; mkdir -p "$work/$name" "$work/$name-artifacts"
    say "fuzz $name for ${seconds}s"
    local seeds="$ROOT/fuzz/corpus/$name"
    [ -d "$seeds" ] || seeds=""
    "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
      -artifact_prefix="$work/$name-artifacts/" "$work/$name" $seeds 2>"$work/$name.log" \
      || { tail -n 40 "$work/$name.log"; echo "fuzz target $name failed"; return 1; }
    grep -E "^#[0-9]+ *DONE" "$work/$name.log" | tail -n 1 || true
  done
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
  run)
    ensure_packages
    build_main
    data="${XDG_DATA_HOME:-$HOME/.local/share}/quelvar"
    mkdir -p "$data"
    cmake --install build --prefix "$data" >/dev/null
    cd "$data"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      # The launcher waits for a player's mouse; headless the game plays a demo level by itself instead.
      echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): playing a demo level by itself, headless."
      SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ./quelvar /autoplay /fixedstep /screenshots 1500 "$@"
      echo "Screenshots of the demo game: $data/autoplay*.png"
      exit 0
    fi
    exec ./quelvar "$@"
    ;;
  test)
    ensure_packages
    test_env
    say "build (GCC, warnings as errors)"
    build_main
    say "tests"
    ctest --test-dir build -j "$JOBS" --output-on-failure
    say "build (Clang, AddressSanitizer, UndefinedBehaviorSanitizer, fuzz targets)"
    build_sanitized
    say "tests under sanitizers"
    ctest --test-dir build-asan -j "$JOBS" --output-on-failure
    run_fuzzers "$FUZZ_SECONDS"
    say "all tests passed"
    ;;
  build)
    ensure_packages
    build_main
    ;;
  bench)
    ensure_packages
    build_main
    for b in build/bench/bench_*; do
      [ -x "$b" ] || continue
      [ $# -gt 0 ] && [ "${b##*/bench_}" != "$1" ] && continue
      say "${b##*/}"
      "$b"
    done
    ;;
  fuzz)
    [ $# -ge 1 ] || { echo "usage: $0 fuzz NAME [SECONDS]"; exit 2; }
    ensure_packages
    test_env
    build_sanitized
    run_fuzzers "${2:-300}" "$1"
    ;;
  *)
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
