#!/usr/bin/env bash
# The instructions the lit meshes of bench_raster take per triangle, counted by Valgrind's callgrind: in all,
# and for each function that takes a share of them. Unlike times, the counts do not move with what else the
# machine does, so two builds compare to the instruction even on a busy host. (Valgrind knows no AVX-512: the
# drawing takes its AVX2 kernels under it, whatever the processor has.)
#
#   bench/mesh_instructions.sh [BUILD_DIR] [FRAMES]   (defaults: build, 20)
#
# LD_LIBRARY_PATH chooses another build of the platform library, as with the benchmark itself.
set -euo pipefail
build=${1:-build}
frames=${2:-20}
bench="$build/bench/bench_raster"
command -v valgrind >/dev/null || { echo "needs valgrind (apt-get install valgrind)"; exit 2; }
command -v callgrind_annotate >/dev/null || { echo "needs callgrind_annotate (part of valgrind)"; exit 2; }
[ -x "$bench" ] || { echo "no $bench: build first (./quelvar.sh build)"; exit 2; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Only what DrawMeshes runs is counted: the scene's set-up is left out. It draws the meshes once for the frame
# before the timed ones, and once for each of those.
printed=$(QV_BENCH_RASTER_MESHES=1 QV_BENCH_RASTER_FRAMES="$frames" valgrind --tool=callgrind \
  --toggle-collect='*DrawMeshes*' --callgrind-out-file="$out" "$bench" 2>/dev/null)
per_frame=$(awk '/^raster lit mesh triangles per frame:/ { print $(NF-1) }' <<<"$printed")
[ -n "$per_frame" ] || { echo "bench_raster printed no triangle count"; exit 1; }
triangles=$(( per_frame * (frames + 1) ))

# Each line of the listing: the count, its share, then the source file and the function with its arguments.
callgrind_annotate --auto=no "$out" 2>/dev/null | awk -v t="$triangles" '
  /PROGRAM TOTALS/ { gsub(",", "", $1); printf "raster lit meshes instructions per triangle: %.1f instructions\n", $1 / t; next }
  /^ *[0-9,]+ +\( *[0-9.]+%\) +[^ =]/ {
    n = $1; gsub(",", "", n)
    name = $0; sub(/^ *[0-9,]+ +\( *[0-9.]+%\) +/, "", name); sub(/^[^:]*:/, "", name)
    gsub(/\(anonymous namespace\)/, "{anonymous}", name)
    # The arguments begin at the first parenthesis that does not open a template argument.
    for (i = 2; i <= length(name); ++i) {
      c = substr(name, i, 1); b = substr(name, i - 1, 1)
      if (c == "(" && b != "<" && b != "," && b != " ") { name = substr(name, 1, i - 1); break }
    }
    by[name] += n
  }
  END {
    # A function counts once, with the lines of the headers inlined into it.
    for (f in by) printf "%10.1f  %s\n", by[f] / t, f | "sort -rn | head -n 12"
  }'
