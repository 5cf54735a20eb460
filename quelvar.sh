#!/usr/bin/env bash
# Quelvar's one entry point for players and contributors.
#   ./quelvar.sh run [ARGS...]   set up what is missing, build, stage the game in the per-user folder, start it
#   ./quelvar.sh install [--from BUILD_DIR]   build and stage as run does (or stage an existing build), then
#                                add a desktop entry, the game's icon and a `quelvar` command for this user
#   ./quelvar.sh uninstall       remove what install added (the staged game and the player's files stay)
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
  icoutils xvfb xauth x11-apps x11-xserver-utils xdotool imagemagick xfonts-base desktop-file-utils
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

# The per-user folders of the XDG base directories; a relative value is ignored, as the XDG rules have it.
xdg_dir() {
  case "$1" in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$2" ;; esac
}
DATA_HOME=$(xdg_dir "${XDG_DATA_HOME:-}" "$HOME/.local/share")
BIN_HOME=$(xdg_dir "${XDG_BIN_HOME:-}" "$HOME/.local/bin")
STAGE="$DATA_HOME/quelvar"
# What install added, a line each: "file PATH", or "dir PATH" for a folder it made.
INSTALL_RECORD="$STAGE/desktop-install.txt"

# stage BUILD_DIR: the program, its libraries, qvdata and the data set into the per-user folder.
stage() {
  mkdir -p "$STAGE"
  cmake --install "$1" --prefix "$STAGE" >/dev/null
}

# A path as one argument of a desktop entry's Exec key: plain when it can be, else in double quotes with the
# quoting's reserved characters escaped, and every backslash doubled again for the key's string value.
desktop_exec_arg() {
  local p=$1
  if [[ "$p" =~ ^[A-Za-z0-9/._+-]+$ ]]; then
    printf '%s\n' "$p"
    return
  fi
  local bs='\'
  p=${p//"$bs"/"$bs$bs"}
  p=${p//'"'/"$bs"'"'}
  p=${p//'`'/"$bs"'`'}
  p=${p//'$'/"$bs"'$'}
  p=${p//"$bs"/"$bs$bs"}
  printf '"%s"\n' "$p"
}

# A text in single quotes for sh.
sh_quote() {
  printf "'%s'\n" "${1//\'/\'\\\'\'}"
}

# record_dirs DIR: makes DIR, recording each folder of it that did not exist yet, outermost first.
record_dirs() {
  local dir=$1 missing=()
  while [ ! -d "$dir" ]; do
    missing=("$dir" ${missing[@]+"${missing[@]}"})
    dir=$(dirname "$dir")
  done
  for dir in ${missing[@]+"${missing[@]}"}; do
    mkdir "$dir"
    echo "dir $dir" >>"$INSTALL_RECORD"
  done
}

# put_file PATH [MODE]: writes standard input to PATH through a temporary file beside it, and records it.
put_file() {
  record_dirs "$(dirname "$1")"
  cat >"$1.new"
  chmod "${2:-644}" "$1.new"
  mv -f "$1.new" "$1"
  echo "file $1" >>"$INSTALL_RECORD"
  echo "  $1"
}

install_desktop() {
  # A second install first takes away what the first one added.
  [ -f "$INSTALL_RECORD" ] && remove_installed >/dev/null
  : >"$INSTALL_RECORD"
  echo "Installed for $(id -un):"
  put_file "$DATA_HOME/applications/quelvar.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Quelvar
GenericName=Shooting Gallery
Comment=Shoot the targets before the level clock runs out
Exec=$(desktop_exec_arg "$STAGE/quelvar")
Icon=quelvar
Terminal=false
Categories=Game;
EOF
  local images png size
  images=$(mktemp -d)
  if [ -f "$STAGE/Quelvar.dll" ] && "$STAGE/qvdata" res icon "$STAGE/Quelvar.dll" 101 "$images" >/dev/null; then
    for png in "$images"/*.png; do
      size=$(basename "$png" .png)
      [ "${size%x*}" = "${size#*x}" ] || continue # the icon theme takes square pictures only
      put_file "$DATA_HOME/icons/hicolor/$size/apps/quelvar.png" <"$png"
    done
  else
    echo "  (no icon: the staged Quelvar.dll is missing or its icon 101 cannot be read)"
  fi
  rm -rf "$images"
  put_file "$BIN_HOME/quelvar" 755 <<EOF
#!/bin/sh
# Starts Quelvar as quelvar.sh install staged it; the game keeps its data and the player's files there.
exec $(sh_quote "$STAGE/quelvar") "\$@"
EOF
  case ":$PATH:" in
    *":$BIN_HOME:"*) ;;
    *) echo "Note: $BIN_HOME is not on your PATH; add it there to start the game with the command quelvar." ;;
  esac
}

# Removes the files that install recorded and the folders it made (those left empty), saying what went.
remove_installed() {
  local kind path dirs=()
  while read -r kind path; do
    case "$kind" in
      file) if [ -e "$path" ]; then rm -f "$path" && echo "  $path"; fi ;;
      dir) dirs=("$path" ${dirs[@]+"${dirs[@]}"}) ;; # innermost first
    esac
  done <"$INSTALL_RECORD"
  for path in ${dirs[@]+"${dirs[@]}"}; do
    if rmdir "$path" 2>/dev/null; then echo "  $path/"; fi
  done
  rm -f "$INSTALL_RECORD"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
  run)
    ensure_packages
    build_main
    stage build
    data=$STAGE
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
  install)
    if [ "${1:-}" = "--from" ]; then
      if [ $# -lt 2 ] || [ ! -f "$2/cmake_install.cmake" ]; then
        echo "usage: $0 install [--from BUILD_DIR]   (BUILD_DIR: a configured and built build folder)"
        exit 2
      fi
      stage "$2"
    else
      ensure_packages
      build_main
      stage build
    fi
    install_desktop
    ;;
  uninstall)
    if [ ! -f "$INSTALL_RECORD" ]; then
      echo "Nothing to remove: Quelvar is not installed for $(id -un) (there is no $INSTALL_RECORD)."
      exit 0
    fi
    echo "Removed:"
    remove_installed
    echo "The game and the player's files stay in $STAGE; remove that folder to delete them as well."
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
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
