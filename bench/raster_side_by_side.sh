#!/usr/bin/env bash
# Times the lit meshes of bench_raster (the heads-up text alone) with two builds of the platform library at once,
# one on each of two processors, swapping processors every round. Whatever else the host does then slows both
# alike, so the ratio of their times holds still where times taken one run after another move by tens of
# percent.
#
#   bench/raster_side_by_side.sh LIB_DIR_A LIB_DIR_B [ROUNDS] [BUILD_DIR]   (defaults: 10, build)
#
# Each LIB_DIR holds a libplatform.so (copy build/platform/libplatform.so aside before changing the code). Prints
# each round's median and fastest microseconds per triangle, then the median over the rounds of B's time over
# A's, of the medians and of the fastest. QV_BENCH_RASTER_MESHES=frame times the meshes inside whole frames
# instead (see bench_raster).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 LIB_DIR_A LIB_DIR_B [ROUNDS] [BUILD_DIR]"; exit 2; }
a=$1 b=$2 rounds=${3:-10} build=${4:-build}
meshes=${QV_BENCH_RASTER_MESHES:-1}
bench="$build/bench/bench_raster"
[ -x "$bench" ] || { echo "no $bench: build first (./quelvar.sh build)"; exit 2; }
for lib in "$a" "$b"; do [ -f "$lib/libplatform.so" ] || { echo "no $lib/libplatform.so"; exit 2; }; done
[ "$(nproc)" -ge 2 ] || { echo "needs two processors"; exit 2; }
command -v taskset >/dev/null || { echo "needs taskset (util-linux)"; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The median and the fastest microseconds per triangle of one run.
run() {
  LD_LIBRARY_PATH=$1 QV_BENCH_RASTER_FRAMES=600 QV_BENCH_RASTER_MESHES=$meshes taskset -c "$2" "$bench" |
    awk '/^raster lit meshes alone per triangle:/ { print $(NF-4), $(NF-1) }' | tr -d ','
}
for round in $(seq "$rounds"); do
  cpu_a=$(( round % 2 )) cpu_b=$(( (round + 1) % 2 ))
  run "$a" "$cpu_a" >"$out/a" &
  run "$b" "$cpu_b" >"$out/b" &
  wait
  echo "$(cat "$out/a") $(cat "$out/b")"
done | awk '
  { printf "round %d: A median %s fastest %s us, B median %s fastest %s us\n", NR, $1, $2, $3, $4
    medians[NR] = $3 / $1; fastest[NR] = $4 / $2 }
  function median(v, n,   i, j, t) {
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  END { printf "B over A: %.3f of the medians, %.3f of the fastest (median of %d rounds)\n",
        median(medians, NR), median(fastest, NR), NR }'
