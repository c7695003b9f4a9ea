#!/usr/bin/env bash
# Times both publish roads on COUNT camera-like 12-megapixel JPEGs (4000 x 3000, about 9 MB
# each) against two yardsticks run on the same files with one process per core:
#   djpeg          only decoding each photo at 1/4 scale: the floor no publish can beat;
#   vipsthumbnail  making the road's slides (and thumbnails).
# The roads: a classic movie ("Thumbnail at bottom": 640 x 480 with a thumbnail strip) and a
# template show (classic/heritage.xml: slides and thumbnails at the template's sizes).
# Each time is the best of three runs, the floor measured just before each road. Then
# publishes PEAK photos (the same files over and over) as a classic movie for the peak memory
# (PEAK 0 leaves it out).
# With REFERENCE (a build folder of another version: bin/pictavo-bench-publish and data/),
# both roads are published with it too and the movie, slides and thumbnails compared byte for
# byte.
# Usage: bench/publish_vs_floor.sh BUILD_DIR [COUNT] [PEAK] [WORK] [REFERENCE]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
count=${2:-24}
peak=${3:-500}
work=${4:-/tmp/pictavo-floor}
reference=${5:-}
[ -n "$reference" ] && reference=$(cd "$reference" && pwd)
cores=$(nproc)
theme=20  # "Thumbnail at bottom": slides and thumbnails
preset=classic/heritage.xml
export PICTAVO_APP_FOLDER=${PICTAVO_APP_FOLDER:-$build/data}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

rm -rf "$work/set" "$work/template" "$work/peak"
mkdir -p "$work"
"$build/bin/pictavo-bench-make-project" "$count" 4000 3000 "$work/set" "$count" "$theme" >/dev/null
# The same photo files for the template show.
mkdir -p "$work/template"
cp -al "$work/set/photos" "$work/template/photos"
"$build/bin/pictavo-bench-make-project" "$count" 4000 3000 "$work/template" "$count" "$preset" \
    >/dev/null
photos=("$work"/set/photos/*.jpg)
size=$(du -cb "${photos[@]}" | tail -1 | cut -f1)
# Every side reads the photos from the page cache.
cat "${photos[@]}" >/dev/null

# Best of three runs of "$@": "WALL CPU" in seconds, each the smallest seen. CPU time (user and
# system, children included) does not depend on what else the machine runs; wall time does.
# With `fresh` set, that folder (the last run's output) is removed before each run, untimed:
# every publish is timed into an empty folder, and removing files is no part of it.
best() {
    local bw= bc= w c
    for _ in 1 2 3; do
        if [ -n "${fresh:-}" ]; then rm -rf "$fresh"; fi
        read -r w c < <(/usr/bin/time -f '%e %U %S' "$@" 2>&1 >/dev/null | tail -1 |
            awk '{print $1, $2 + $3}')
        if [ -z "$bw" ] || [ "$(echo "$w < $bw" | bc)" = 1 ]; then bw=$w; fi
        if [ -z "$bc" ] || [ "$(echo "$c < $bc" | bc)" = 1 ]; then bc=$c; fi
    done
    echo "$bw $bc"
}
export work cores build
run_djpeg() {
    find "$work/set/photos" -name '*.jpg' -print0 |
        xargs -0 -P "$cores" -n 1 djpeg -scale "$1" -outfile /dev/null
}
run_vips_classic() {
    rm -rf "$work/vips" && mkdir -p "$work/vips"
    find "$work/set/photos" -name '*.jpg' -print0 | xargs -0 -P "$cores" -n 1 \
        sh -c 'vipsthumbnail "$1" --size 640x480 -o "$0/%s.jpg[Q=85]"' "$work/vips"
}
run_vips_template() {
    rm -rf "$work/vips" && mkdir -p "$work/vips/slides" "$work/vips/thumbs"
    find "$work/set/photos" -name '*.jpg' -print0 | xargs -0 -P "$cores" -n 1 \
        sh -c 'vipsthumbnail "$1" --size "$SLIDE" -o "$0/slides/%s.jpg[Q=85]" &&
               vipsthumbnail "$1" --size "$THUMB" -o "$0/thumbs/%s.jpg[Q=85]"' "$work/vips"
}
# run_publish PROJECT OUTDIR [BUILD]
run_publish() {
    rm -rf "$2"
    "${3:-$build}/bin/pictavo-bench-publish" "$1" "$2"
}
export -f run_djpeg run_vips_classic run_vips_template run_publish

# The publish as the program runs it, without starting the benchmark's own process.
in_process() {
    local best= t
    for _ in 1 2 3; do
        t=$(run_publish "$1" "$2" | sed -n 's/^total *\([0-9.]*\) s/\1/p')
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

# One road: floor, vipsthumbnail, publish (wall and CPU), the publish in process.
measure() {
    local project=$1 out=$2 vips=$3
    read -r floor_time floor_cpu < <(best bash -c 'run_djpeg 1/4')
    read -r vips_time vips_cpu < <(fresh=$work/vips best bash -c "$vips")
    read -r publish_time publish_cpu < <(fresh=$out best bash -c "run_publish '$project' '$out'")
    inside=$(in_process "$project" "$out")
}

ratio() { echo "$1 / $2" | bc -l; }
report() {
    local name=$1 goal=$2
    printf '%s\n' "$name"
    printf '  %-22s %8s %8s %8s %8s\n' '' 'wall s' 'x floor' 'CPU s' 'x floor'
    printf '  %-22s %8.3f %8.2f %8.3f %8.2f\n' 'djpeg -scale 1/4' "$floor_time" 1 "$floor_cpu" 1
    printf '  %-22s %8.3f %8.2f %8.3f %8.2f\n' 'vipsthumbnail' "$vips_time" \
        "$(ratio "$vips_time" "$floor_time")" "$vips_cpu" "$(ratio "$vips_cpu" "$floor_cpu")"
    printf '  %-22s %8.3f %8.2f %8.3f %8.2f   (goal <= %s x floor)\n' 'publish' \
        "$publish_time" "$(ratio "$publish_time" "$floor_time")" "$publish_cpu" \
        "$(ratio "$publish_cpu" "$floor_cpu")" "$goal"
    printf '  %-22s %8.3f %8.2f   (the publish alone, without the process start)\n' \
        'publish, in process' "$inside" "$(ratio "$inside" "$floor_time")"
}

printf 'photos                %d, %.1f MB each, %d cores\n' "$count" \
    "$(echo "$size / $count / 1000000" | bc -l)" "$cores"

measure "$work/set/bench.ptv" "$work/out" run_vips_classic
report 'classic movie ("Thumbnail at bottom", 640 x 480)' 1.15

# The template's sizes, as its configuration gives them.
run_publish "$work/template/bench.ptv" "$work/tout" >/dev/null
config="$work/tout/bench/slides.xml"
attr() { grep -o "$1=\"[0-9]*\"" "$config" | head -1 | grep -o '[0-9]*'; }
export SLIDE="$(attr photoWidth)x$(attr photoHeight)" THUMB="$(attr thumbWidth)x$(attr thumbHeight)"
measure "$work/template/bench.ptv" "$work/tout" run_vips_template
report "template show ($preset: slides $SLIDE, thumbnails $THUMB)" 1.30
read -r floor8_time _ < <(best bash -c 'run_djpeg 1/8')
printf '  %-22s %8.3f %8.2f   (the template slides need no more)\n' 'djpeg -scale 1/8' \
    "$floor8_time" "$(ratio "$floor8_time" "$floor_time")"

if [ "$peak" -gt 0 ]; then
    "$build/bin/pictavo-bench-make-project" "$peak" 4000 3000 "$work/peak" "$count" "$theme" \
        >/dev/null
    rm -rf "$work/peak-out"
    peak_mib=$("$build/bin/pictavo-bench-publish" "$work/peak/bench.ptv" "$work/peak-out" |
        sed -n 's/^peak memory *\([0-9.]*\) MiB/\1/p')
    printf 'peak memory, %d photos %s MiB (goal < 300)\n' "$peak" "$peak_mib"
fi

if [ -n "$reference" ]; then
    PICTAVO_APP_FOLDER=$reference/data run_publish "$work/set/bench.ptv" "$work/ref-out" \
        "$reference" >/dev/null
    PICTAVO_APP_FOLDER=$reference/data run_publish "$work/template/bench.ptv" "$work/ref-tout" \
        "$reference" >/dev/null
    same=yes
    cmp "$work/out/bench.swf" "$work/ref-out/bench.swf" || same=no
    for kind in slides thumbs; do
        diff -r "$work/tout/bench/$kind" "$work/ref-tout/bench/$kind" >/dev/null || {
            echo "template $kind differ"
            same=no
        }
    done
    printf 'same bytes as %s: %s (movie; template slides and thumbnails)\n' "$reference" "$same"
fi
printf 'load average          %s before, %s after\n' "$load_before" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
