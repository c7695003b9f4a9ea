#!/usr/bin/env bash
# Times a template publish of COUNT camera-sized photos (slides and thumbnails at the
# template's sizes, pages, configuration) against vipsthumbnail making the same slides and
# thumbnails. Usage: bench/template_vs_vipsthumbnail.sh BUILD_DIR [COUNT] [PRESET] [WORK]
# PRESET is "class/profile.xml" of the template gallery (default classic/heritage.xml).
set -euo pipefail
build=${1:?build folder}
count=${2:-100}
preset=${3:-classic/heritage.xml}
work=${4:-/tmp/pictavo-template-bench-$count}
mkdir -p "$work"
"$build/bin/pictavo-bench-make-project" "$count" 4000 3000 "$work" "$count" "$preset" >/dev/null
export PICTAVO_APP_FOLDER=${PICTAVO_APP_FOLDER:-$build/data}

# Both sides read the photos from the page cache.
cat "$work"/photos/*.jpg >/dev/null

rm -rf "$work/out"
start=$(date +%s.%N)
"$build/bin/pictavo-bench-publish" "$work/bench.ptv" "$work/out"
publish_time=$(echo "$(date +%s.%N) - $start" | bc)

config="$work/out/bench/slides.xml"
attr() { grep -o "$1=\"[0-9]*\"" "$config" | head -1 | grep -o '[0-9]*'; }
sw=$(attr photoWidth || true)
sh=$(attr photoHeight || true)
if [ -z "$sw" ]; then
    # Templates with margins: the movie size less the margins.
    sw=$(( $(attr width) - $(attr marginLeft) - $(attr marginRight) ))
    sh=$(( $(attr height) - $(attr marginTop) - $(attr marginBottom) ))
fi
tw=$(attr thumbWidth)
th=$(attr thumbHeight)

rm -rf "$work/vips"
mkdir -p "$work/vips/slides" "$work/vips/thumbs"
start=$(date +%s.%N)
vipsthumbnail "$work"/photos/*.jpg --size "${sw}x${sh}" -o "$work/vips/slides/%s.jpg[Q=85]"
vipsthumbnail "$work"/photos/*.jpg --size "${tw}x${th}" -o "$work/vips/thumbs/%s.jpg[Q=85]"
vips_time=$(echo "$(date +%s.%N) - $start" | bc)

printf 'slides %sx%s, thumbnails %sx%s\n' "$sw" "$sh" "$tw" "$th"
printf 'vipsthumbnail         %.3f s\n' "$vips_time"
printf 'template publish      %.3f s\n' "$publish_time"
printf 'ratio                 %.2f (target <= 1.30)\n' "$(echo "$publish_time / $vips_time" | bc -l)"
