#!/usr/bin/env bash
# Throughput of the copy: 1 GiB piped through reelpipe-emu (the emulated drive writing its data
# to a file) at several block sizes, next to dd with the same block size writing to a file.
# Usage: scripts/bench-reelpipe.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
if [[ ! -x "$BUILD/bin/reelpipe-emu" ]]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" -j"$(nproc)" --target reelpipe-emu >/dev/null
fi
EMU=$(realpath "$BUILD/bin/reelpipe-emu")

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
MIB=1024

source_data() { dd if=/dev/zero bs=1M count=$MIB status=none; }

seconds() {   # seconds that the command line takes, with two decimals
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }'
}

run_emu() { source_data | "$EMU" --data "$WORK/tape.data" -- -b "$1" >/dev/null; }
run_dd() { source_data | dd of="$WORK/dd.out" bs="$1" iflag=fullblock status=none; }

printf '%-10s %12s %14s %12s %12s\n' "block" "reelpipe s" "reelpipe MB/s" "dd s" "dd MB/s"
for bs in 10240 262144 1048576; do
  t_emu=$(seconds run_emu "$bs")
  size=$(stat -c %s "$WORK/tape.data")
  [[ $size -eq $((MIB * 1048576)) ]] || { echo "reelpipe-emu wrote $size bytes" >&2; exit 1; }
  t_dd=$(seconds run_dd "$bs")
  rm -f "$WORK/tape.data" "$WORK/dd.out"
  awk -v bs="$bs" -v te="$t_emu" -v td="$t_dd" -v mib="$MIB" 'BEGIN {
    printf "%-10s %12.2f %14.0f %12.2f %12.0f\n", bs, te, mib * 1.048576 / te, td, mib * 1.048576 / td }'
done
