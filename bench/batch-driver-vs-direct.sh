#!/bin/bash
# Wall time of the batch driver against the same ImageMagick command lines run directly with the same
# concurrency: 200 small generated images, resized to fit 320 × 320 and converted to WebP.
#
#   bench/batch-driver-vs-direct.sh [BUILD_DIR] [FILES] [CONCURRENCY] [ROUNDS]
#
# Prints each round's times and the ratio driver/direct of the medians (goal: at most 1.10).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
count=${2:-200}
jobs=${3:-6}
rounds=${4:-3}
prefix=$build/test-prefix
magick=$prefix/bin/magick
driver=$build/quorvelle-batch
for program in "$magick" "$driver"; do
    [[ -x $program ]] || { echo "Missing $program: build the project first." >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/direct"

# Distinct 640 × 480 photographs-alike, made in parallel.
seq -w 1 "$count" | xargs -P "$jobs" -I{} "$magick" -size 640x480 -seed {} plasma:fractal "$work/in/image-{}.png"

# The pipeline document: Resize (fit within 320 × 320, never upscale), then Convert Image to WebP.
python3 - "$work/pipeline.json" <<'PY'
import base64, json, sys, uuid
def action(definition, parameters):
    data = json.dumps(parameters, separators=(",", ":"), sort_keys=True).encode()
    return {"id": str(uuid.uuid4()).upper(), "definitionID": definition, "isEnabled": True,
            "parameterVersion": 1, "parameterData": base64.b64encode(data).decode()}
resize = {"mode": "fitWithin", "width": 320, "height": 320, "percentage": 50, "neverUpscale": True}
convert = {"format": "webp", "jpegQuality": 0.75, "jpegProgressive": True, "jpegBackground": "white",
           "pngEffort": "balanced", "webpQuality": 0.75, "webpLossless": False, "webpEffort": "balanced",
           "heicQuality": 0.8, "tiffCompression": "lzw"}
json.dump({"actions": [action("com.harvik.quorvelle.action.resize-image", resize),
                       action("com.harvik.quorvelle.action.convert-image", convert)]}, open(sys.argv[1], "w"))
PY

now() { date +%s.%N; }
driverTimes=()
directTimes=()
runDriver() {
    rm -rf "$work/in/Quorvelle Output"
    local start=$(now)
    "$driver" --pipeline "$work/pipeline.json" --prefix "$prefix" --concurrency "$jobs" "$work/in" >"$work/driver.json"
    driverTime=$(echo "$(now) - $start" | bc)
    local completed
    completed=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["summary"]["completed"])' "$work/driver.json")
    [[ $completed == "$count" ]] || { echo "The driver completed $completed of $count files." >&2; exit 1; }
}

# The command line the driver's ImageMagick operation runs for each file (see ImageMagickAdapter).
runDirect() {
    rm -rf "$work/direct"/*
    local start=$(now)
    (cd "$work/in" && ls -- *.png) | xargs -P "$jobs" -I{} "$magick" "$work/in/{}" -auto-orient -filter Lanczos \
        -resize '320x320>' -quality 75 -define webp:method=4 "$work/direct/{}.webp"
    directTime=$(echo "$(now) - $start" | bc)
}

# One warm-up of each, then rounds in alternating order so that neither always runs on a warmer machine.
runDriver
runDirect
for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then
        runDriver
        runDirect
    else
        runDirect
        runDriver
    fi
    driverTimes+=("$driverTime")
    directTimes+=("$directTime")
    printf 'round %d: driver %.3f s, direct %.3f s\n' "$round" "$driverTime" "$directTime"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
driverMedian=$(median "${driverTimes[@]}")
directMedian=$(median "${directTimes[@]}")
printf 'files %d, concurrency %d: driver %.3f s, direct %.3f s, ratio driver/direct %.3f (goal <= 1.10)\n' \
    "$count" "$jobs" "$driverMedian" "$directMedian" "$(echo "$driverMedian / $directMedian" | bc -l)"
