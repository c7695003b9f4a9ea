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
mkdir -p "$work"
"$build/bin/pictavo-bench-make-project" "$count" 4000 3000 "$work/set" "$count" "$theme" >/dev/null
photos=("$work"/set/photos/*.jpg)
size=$(du -cb "${photos[@]}" | tail -1 | cut -f1)

now() { date +%s.%N; }
best() {  # best of three runs of "$@"
    local b=
    for _ in 1 2 3; do
        local t0 t
        t0=$(now)
        "$@" >/dev/null
        t=$(echo "$(now) - $t0" | bc)
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc)" = 1 ]; then b=$t; fi
    done
    echo "$b"
}
run_vips() {
    rm -rf "$work/vips" && mkdir -p "$work/vips"
    printf '%s\0' "${photos[@]}" | xargs -0 -P "$cores" -n 1 \
        sh -c 'vipsthumbnail "$0" --size 640x480 -o "$1/%s.jpg[Q=85]"' "$work/vips"
}
run_djpeg() {
    printf '%s\0' "${photos[@]}" | xargs -0 -P "$cores" -n 1 djpeg -scale 1/4 -outfile /dev/null
}
run_publish() {
    rm -rf "$work/out"
    "$build/bin/pictavo-bench-publish" "$work/set/bench.ptv" "$work/out"
}

djpeg_time=$(best run_djpeg)
vips_time=$(best run_vips)
publish_time=$(best run_publish)

"$build/bin/pictavo-bench-make-project" "$peak" 4000 3000 "$work/peak" "$count" "$theme" >/dev/null
rm -rf "$work/peak-out"
peak_mib=$("$build/bin/pictavo-bench-publish" "$work/peak/bench.ptv" "$work/peak-out" |
    sed -n 's/^peak memory *\([0-9.]*\) MiB/\1/p')

printf 'photos                %d, %.1f MB each, %d cores\n' "$count" \
    "$(echo "$size / $count / 1000000" | bc -l)" "$cores"
printf 'djpeg -scale 1/4      %.3f s   (the floor)\n' "$djpeg_time"
printf 'vipsthumbnail         %.3f s   %.2fx the floor\n' "$vips_time" \
    "$(echo "$vips_time / $djpeg_time" | bc -l)"
printf 'publish               %.3f s   %.2fx the floor (goal <= 1.30)\n' "$publish_time" \
    "$(echo "$publish_time / $djpeg_time" | bc -l)"
printf 'peak memory, %d photos %s MiB (goal < 300)\n' "$peak" "$peak_mib"
