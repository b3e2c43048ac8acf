#!/usr/bin/env bash
# Times mediasweep on a generated ~200 MB Final Cut Pro 7 project with 100,000 path records,
# next to cat of the same file: median wall time and peak resident memory of $RUNS runs (5).
# Usage: scripts/bench-mediasweep.sh [path to mediasweep]   (default: build/bin/mediasweep)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin=${1:-"$root/build/bin/mediasweep"}
source "$root/scripts/bench-measure.sh"
source "$root/scripts/bench-projects.sh"
records=100000
file=$(mktemp /tmp/mediasweep-bench.XXXXXX.fcp)
trap 'rm -f "$file"' EXIT

length_prefixed_records "$records" "/Media/Reel %03d/clip-%06d.mov" 001200 >"$file"

report "$file" "$bin"
