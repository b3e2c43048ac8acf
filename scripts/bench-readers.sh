#!/usr/bin/env bash
# Times mediasweep's readers on generated ~200 MB files, each with 100,000 path records, next to
# cat of the same file (median wall time and peak resident memory of $RUNS runs, 5 by default):
# an Ableton Live set and a Final Cut Pro XML interchange file through mediasweep itself, and the
# four readers that no dispatch rule selects through mediasweep-call.
# Usage: scripts/bench-readers.sh [path to mediasweep]   (default: build/bin/mediasweep; the
#        mediasweep-call beside it is used)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin=${1:-"$root/build/bin/mediasweep"}
call="$(dirname "$bin")/mediasweep-call"
source "$root/scripts/bench-measure.sh"
source "$root/scripts/bench-projects.sh"
records=100000
work=$(mktemp -d /tmp/mediasweep-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Live set: the two record markers in turn.
length_prefixed_records "$records" "Media:Reel %03d:clip-%06d.aif" FC000200 11000200 >"$work/set.als"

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
' "$records" >"$work/seq.xml"

# Final Cut Pro 7 project for the fixed-marker scanner: the two 7-byte markers in turn.
length_prefixed_records "$records" "Media:Reel %03d:clip-%06d.mov" 000085ED000200 000019A5000200 \
  >"$work/fixed.fcp"

# Final Cut Pro 7 project for the six-marker scanner: records of the five distinct marker pairs
# in turn, each a start marker, a colon path and an end marker, then marker-free filler.
perl -e '
  my ($records) = @ARGV;
  my $filler = join("", map { chr(1 + $_ % 250) } 0 .. 1999);
  my @pairs = (["\x00\x02\x00\x7F", "\x00\x00\x0E\x00"], ["\x00\x02\x00\x76", "\x00\x0E\x00\x24"],
               ["\x00\x02\x00\x60", "\x00\x0E\x00\x2A"], ["\x00\x02\x00\x66", "\x00\x0E\x00\x34"],
               ["\x00\x02\x00\x6D", "\x00\x00\x0E\x00"]);
  binmode STDOUT;
  for my $i (0 .. $records - 1) {
    my ($start, $end) = @{$pairs[$i % 5]};
    printf("%s%s%s%s", $start, sprintf("Media:Reel %03d:clip-%06d.mov", $i % 500, $i), $end, $filler);
  }
' "$records" >"$work/six.fcp"

# For the strings pipelines: each record a colon path as a string of its own among binary filler
# in which strings finds only short words without a colon.
strings_file() {
  perl -e '
    my ($records, $ext) = @ARGV;
    my $filler = join("", map { $_ % 10 ? "\x00\x01\x02\x03\xFF\xFE\x80\x81" x 3 : "frame\x00\x90" } 0 .. 87);
    binmode STDOUT;
    for my $i (0 .. $records - 1) {
      printf("\x00%s\x00%s", sprintf("Media:Reel %03d:clip-%06d.%s", $i % 500, $i, $ext), $filler);
    }
  ' "$records" "$1"
}
strings_file mov >"$work/strings.fcp"
strings_file aif >"$work/strings.als"

# mediasweep prints its two diagnostic lines first; mediasweep-call prints none.
report "$work/set.als" "$bin"
report "$work/seq.xml" "$bin"
for reader in FinalCutProSession1:fixed.fcp FinalCutProSessionBad:six.fcp \
              FinalCutProSessionNew:strings.fcp LiveSessionOld:strings.als; do
  echo "reader:      ${reader%%:*}"
  HEADER_LINES=0 report "$work/${reader#*:}" "$call" "${reader%%:*}"
done
# What the two pipeline readers wait for: the commands alone.
measure sh -c 'strings "$1" | grep : | grep -v :: >/dev/null' sh "$work/strings.fcp"
printf 'strings | grep : | grep -v :: alone: %6.3f s\n' "$seconds"
