#!/usr/bin/env bash
# Times mediasweep on a generated ~200 MB Ableton Live set and a ~200 MB Final Cut Pro XML
# interchange file, each with 100,000 path records, next to cat of the same file: median wall
# time and peak resident memory of $RUNS runs (5).
# Usage: scripts/bench-readers.sh [path to mediasweep]   (default: build/bin/mediasweep)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin=${1:-"$root/build/bin/mediasweep"}
source "$root/scripts/bench-measure.sh"
records=100000
live=$(mktemp /tmp/mediasweep-bench.XXXXXX.als)
xml=$(mktemp /tmp/mediasweep-bench.XXXXXX.xml)
trap 'rm -f "$live" "$xml"' EXIT

# Live set: the two record markers in turn, the length byte, a colon path, then filler bytes
# that hold no 00 byte and so no marker.
perl -e '
  my ($records) = @ARGV;
  my $filler = join("", map { chr(1 + $_ % 250) } 0 .. 1999);
  binmode STDOUT;
  for my $i (0 .. $records - 1) {
    my $path = sprintf("Media:Reel %03d:clip-%06d.aif", $i % 500, $i);
    my $marker = $i % 2 ? "\x11\x00\x02\x00" : "\xFC\x00\x02\x00";
    print $marker, chr(length $path), $path, $filler;
  }
' "$records" >"$live"

# Interchange file: one clip element per record, padded with other elements to about 2 KB.
perl -e '
  my ($records) = @ARGV;
  my $pad = join("", map { sprintf("      <marker><name>m%02d</name><in>%d</in><out>-1</out></marker>\n", $_, $_) } 0 .. 29);
  print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmeml version=\"5\">\n<sequence>\n";
  for my $i (0 .. $records - 1) {
    printf("  <clipitem id=\"c%d\">\n    <file id=\"f%d\">\n      <name>clip-%06d.mov</name>\n" .
           "      <pathurl>file://localhost/Volumes/Media/Reel%%20%03d/clip-%06d.mov</pathurl>\n%s" .
           "    </file>\n  </clipitem>\n", $i, $i, $i, $i % 500, $i, $pad);
  }
  print "</sequence>\n</xmeml>\n";
' "$records" >"$xml"

for file in "$live" "$xml"; do
  report "$file" "$bin"
done
