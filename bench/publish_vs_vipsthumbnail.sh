#!/usr/bin/env bash
# Times a classic publish of COUNT camera-sized photos at 640x480 against vipsthumbnail making
# the same COUNT resized files. Usage: bench/publish_vs_vipsthumbnail.sh BUILD_DIR [COUNT] [WORK]
set -euo pipefail
build=${1:?build folder}
count=${2:-100}
work=${3:-/tmp/pictavo-bench-$count}
mkdir -p "$work"
"$build/bin/pictavo-bench-make-project" "$count" 4000 3000 "$work" >/dev/null

rm -rf "$work/vips" "$work/out"
mkdir -p "$work/vips"
start=$(date +%s.%N)
vipsthumbnail "$work"/photos/*.jpg --size 640x480 -o "$work/vips/%s.jpg[Q=85]"
vips_time=$(echo "$(date +%s.%N) - $start" | bc)

start=$(date +%s.%N)
"$build/bin/pictavo-bench-publish" "$work/bench.ptv" "$work/out"
publish_time=$(echo "$(date +%s.%N) - $start" | bc)

printf 'vipsthumbnail         %.3f s\n' "$vips_time"
printf 'publish               %.3f s\n' "$publish_time"
printf 'ratio                 %.2f (target <= 1.30)\n' "$(echo "$publish_time / $vips_time" | bc -l)"
