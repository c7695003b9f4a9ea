#!/usr/bin/env bash
# Times a classic publish of COUNT camera-like 12-megapixel JPEGs (4000 x 3000, about 9 MB each)
# into a 640 x 480 movie with a thumbnail strip, against two yardsticks run on the same files
# with one process per core:
#   vipsthumbnail  making the 640 x 480 slides;
#   djpeg          only decoding each photo at 1/4 scale: the floor no publish can beat.
# Then publishes PEAK photos (the same files over and over) for the peak memory.
# Each time is the best of three runs.
# Usage: bench/publish_vs_floor.sh BUILD_DIR [COUNT] [PEAK] [WORK]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
count=${2:-24}
peak=${3:-500}
work=${4:-/tmp/pictavo-floor}
cores=$(nproc)
theme=20  # "Thumbnail at bottom": slides and thumbnails
rm -rf "$work/set" "$work/peak"
mkdir -p "$work"
"$build/bin/pictavo-bench-make-project" "$count" 4000 3000 "$work/set" "$count" "$theme" >/dev/null
photos=("$work"/set/photos/*.jpg)
size=$(du -cb "${photos[@]}" | tail -1 | cut -f1)

# Best of three runs of "$@": "WALL CPU" in seconds, each the smallest seen. CPU time (user and
# system, children included) does not depend on what else the machine runs; wall time does.
best() {
    local bw= bc= w c
    for _ in 1 2 3; do
        read -r w c < <(/usr/bin/time -f '%e %U %S' "$@" 2>&1 >/dev/null | tail -1 |
            awk '{print $1, $2 + $3}')
        if [ -z "$bw" ] || [ "$(echo "$w < $bw" | bc)" = 1 ]; then bw=$w; fi
        if [ -z "$bc" ] || [ "$(echo "$c < $bc" | bc)" = 1 ]; then bc=$c; fi
    done
    echo "$bw $bc"
}
export work cores
run_vips() {
    rm -rf "$work/vips" && mkdir -p "$work/vips"
    find "$work/set/photos" -name '*.jpg' -print0 | xargs -0 -P "$cores" -n 1 \
        sh -c 'vipsthumbnail "$1" --size 640x480 -o "$0/%s.jpg[Q=85]"' "$work/vips"
}
run_djpeg() {
    find "$work/set/photos" -name '*.jpg' -print0 |
        xargs -0 -P "$cores" -n 1 djpeg -scale 1/4 -outfile /dev/null
}
run_publish() {
    rm -rf "$work/out"
    "$build/bin/pictavo-bench-publish" "$work/set/bench.ptv" "$work/out"
}
export -f run_vips run_djpeg run_publish
export build

read -r djpeg_time djpeg_cpu < <(best bash -c run_djpeg)
read -r vips_time vips_cpu < <(best bash -c run_vips)
read -r publish_time publish_cpu < <(best bash -c run_publish)
# The publish as the program runs it, without starting the benchmark's own process.
inside=
for _ in 1 2 3; do
    t=$(run_publish | sed -n 's/^total *\([0-9.]*\) s/\1/p')
    if [ -z "$inside" ] || [ "$(echo "$t < $inside" | bc)" = 1 ]; then inside=$t; fi
done

"$build/bin/pictavo-bench-make-project" "$peak" 4000 3000 "$work/peak" "$count" "$theme" >/dev/null
rm -rf "$work/peak-out"
peak_mib=$("$build/bin/pictavo-bench-publish" "$work/peak/bench.ptv" "$work/peak-out" |
    sed -n 's/^peak memory *\([0-9.]*\) MiB/\1/p')

printf 'photos                %d, %.1f MB each, %d cores\n' "$count" \
    "$(echo "$size / $count / 1000000" | bc -l)" "$cores"
ratio() { echo "$1 / $2" | bc -l; }
printf '%-22s %8s %8s %8s %8s\n' '' 'wall s' 'x floor' 'CPU s' 'x floor'
printf '%-22s %8.3f %8.2f %8.3f %8.2f\n' 'djpeg -scale 1/4' "$djpeg_time" 1 "$djpeg_cpu" 1
printf '%-22s %8.3f %8.2f %8.3f %8.2f\n' 'vipsthumbnail' "$vips_time" \
    "$(ratio "$vips_time" "$djpeg_time")" "$vips_cpu" "$(ratio "$vips_cpu" "$djpeg_cpu")"
printf '%-22s %8.3f %8.2f %8.3f %8.2f   (goal <= 1.30 x floor)\n' 'publish' "$publish_time" \
    "$(ratio "$publish_time" "$djpeg_time")" "$publish_cpu" "$(ratio "$publish_cpu" "$djpeg_cpu")"
printf '%-22s %8.3f %8.2f   (the publish alone, without the process start)\n' \
    'publish, in process' "$inside" "$(ratio "$inside" "$djpeg_time")"
printf 'peak memory, %d photos %s MiB (goal < 300)\n' "$peak" "$peak_mib"
