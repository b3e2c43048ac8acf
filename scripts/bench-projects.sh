# Sourced by the mediasweep benchmarks: writers of generated project files.

# length_prefixed_records RECORDS FORMAT MARKER...: RECORDS path records on standard output, the
# markers (hexadecimal) taking turns; each record is its marker, a length byte, the path that
# FORMAT makes of the reel (record number modulo 500) and the record number, then 2,000 filler
# bytes that hold no 00 byte and so no marker.
length_prefixed_records() {
  perl -e '
    my ($records, $format, @markers) = @ARGV;
    @markers = map { pack("H*", $_) } @markers;
    my $filler = join("", map { chr(1 + $_ % 250) } 0 .. 1999);
    binmode STDOUT;
    for my $i (0 .. $records - 1) {
      my $path = sprintf($format, $i % 500, $i);
      print $markers[$i % @markers], chr(length $path), $path, $filler;
    }
  ' "$@"
}
