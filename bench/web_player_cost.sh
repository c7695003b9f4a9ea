#!/usr/bin/env bash
# What the web player's data costs a publish: output size and publish time of a classic show
# of 24 photos and a template show of 100 (generated 3000 x 2000 photos), published into a
# fresh folder with the program folder's web player (prepared by the build), with the same
# player left bare (packed by the publish, as before the build prepared it) and without one.
# Usage: bench/web_player_cost.sh BUILD_DIR [RUNS] [WORK]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-3}
work=${3:-/tmp/pictavo-web-player-cost}
mkdir -p "$work"
[ -f "$work/classic/bench.ptv" ] ||
    "$build/bin/pictavo-bench-make-project" 24 3000 2000 "$work/classic" 24 >/dev/null
[ -f "$work/template/bench.ptv" ] ||
    "$build/bin/pictavo-bench-make-project" 100 3000 2000 "$work/template" 100 fun/party.xml >/dev/null
cat "$work"/classic/photos/*.jpg "$work"/template/photos/*.jpg >/dev/null

# The same program folder without its ruffle/ folder.
rm -rf "$work/noplayer"
mkdir -p "$work/noplayer"
for entry in "$build/data"/*; do
    [ "$(basename "$entry")" = ruffle ] || ln -s "$entry" "$work/noplayer/"
done

# And one whose player is not prepared (no data scripts, no loader): packed by each publish.
rm -rf "$work/bare"
mkdir -p "$work/bare/ruffle"
for entry in "$build/data"/*; do
    [ "$(basename "$entry")" = ruffle ] || ln -s "$entry" "$work/bare/"
done
for entry in "$build/data/ruffle"/*; do
    case "$entry" in
    *.wasm.js | */file-loader.js) ;;
    *) ln -s "$entry" "$work/bare/ruffle/" ;;
    esac
done

printf '%-9s %-15s %9s %12s\n' show player seconds bytes
for run in $(seq "$runs"); do
    for show in classic template; do
        for app in "$build/data" "$work/bare" "$work/noplayer"; do
            out="$work/out-$show"
            rm -rf "$out"
            start=$(date +%s.%N)
            PICTAVO_APP_FOLDER=$app "$build/bin/pictavo-bench-publish" "$work/$show/bench.ptv" \
                "$out" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
            seconds=$(echo "$(date +%s.%N) - $start" | bc)
            case "$app" in
            "$build/data") label="prepared" ;;
            "$work/bare") label="packed here" ;;
            *) label="without" ;;
            esac
            printf '%-9s %-15s %9.2f %12d\n' "$show" "$label" "$seconds" \
                "$(du -sb "$out" | cut -f1)"
        done
    done
done
