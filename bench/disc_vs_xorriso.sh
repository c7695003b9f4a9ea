#!/bin/sh
# Disc image of a published show with its photos: pictavo-bench-disc (libisofs through
# libburn's stdio: drive) against `xorriso -as mkisofs` on the same tree (the files of our
# image, extracted). Both write an image file of the same size; run from the repository:
#   bench/disc_vs_xorriso.sh [BUILD_DIR] [PHOTOS] [WIDTH] [HEIGHT] [ROUNDS]
set -eu
BUILD=${1:-build}
PHOTOS=${2:-500}
WIDTH=${3:-3008}
HEIGHT=${4:-2000}
ROUNDS=${5:-3}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pictavo-disc-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

now() { date +%s.%N; }

# Every photo its own file: an image shares the data of a file listed twice, which the
# extracted tree would not.
"$BUILD/bin/pictavo-bench-make-project" "$PHOTOS" "$WIDTH" "$HEIGHT" "$WORK" >/dev/null

"$BUILD/bin/pictavo-bench-disc" "$WORK/bench.ptv" "$WORK/ours.iso" >"$WORK/first.log"
grep -E "disc tree" "$WORK/first.log"
mkdir "$WORK/tree"
xorriso -osirrox on -indev "$WORK/ours.iso" -extract / "$WORK/tree" >/dev/null 2>&1

ours_total=0
theirs_total=0
i=0
while [ "$i" -lt "$ROUNDS" ]; do
    rm -f "$WORK/ours.iso" "$WORK/theirs.iso"
    sync
    ours=$("$BUILD/bin/pictavo-bench-disc" "$WORK/bench.ptv" "$WORK/ours.iso" |
        sed -n 's/^image and burn *\([0-9.]*\) s.*/\1/p')
    sync
    start=$(now)
    xorriso -as mkisofs -J -o "$WORK/theirs.iso" "$WORK/tree" >/dev/null 2>&1
    end=$(now)
    theirs=$(echo "$end - $start" | bc -l)
    printf 'round %d: pictavo %.3f s, xorriso -as mkisofs %.3f s\n' "$i" "$ours" "$theirs"
    ours_total=$(echo "$ours_total + $ours" | bc -l)
    theirs_total=$(echo "$theirs_total + $theirs" | bc -l)
    i=$((i + 1))
done
printf 'image sizes: pictavo %s bytes, xorriso %s bytes\n' "$(stat -c %s "$WORK/ours.iso")" \
    "$(stat -c %s "$WORK/theirs.iso")"
printf 'mean: pictavo %.3f s, xorriso %.3f s, ratio %.2f\n' \
    "$(echo "$ours_total / $ROUNDS" | bc -l)" "$(echo "$theirs_total / $ROUNDS" | bc -l)" \
    "$(echo "$ours_total / $theirs_total" | bc -l)"
