#!/usr/bin/env bash
# Times mediasweep on a generated ~200 MB Final Cut Pro 7 project with 100,000 path records,
# next to cat of the same file: median wall time and peak resident memory of $RUNS runs (5).
# Usage: scripts/bench-mediasweep.sh [path to mediasweep]   (default: build/bin/mediasweep)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin=${1:-"$root/build/bin/mediasweep"}
source "$root/scripts/bench-measure.sh"
records=100000
file=$(mktemp /tmp/mediasweep-bench.XXXXXX.fcp)
trap 'rm -f "$file"' EXIT

# Each record: the marker, the length byte, a path, then filler bytes without a marker.
perl -e '
  my ($records) = @ARGV;
  my $filler = join("", map { chr(1 + $_ % 250) } 0 .. 1999);
  binmode STDOUT;
  for my $i (0 .. $records - 1) {
    my $path = sprintf("/Media/Reel %03d/clip-%06d.mov", $i % 500, $i);
    print "\x00\x12\x00", chr(length $path), $path, $filler;
  }
' "$records" >"$file"

report "$file" "$bin"
