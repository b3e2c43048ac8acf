# Sourced by the benchmark scripts: runs a command several times on a file in the page cache and
# gives the median wall time and the median peak resident memory.
# Needs /usr/bin/time (Debian package "time").
if [[ ! -x /usr/bin/time ]]; then
  echo "the benchmarks need /usr/bin/time: apt-get install time" >&2
  exit 1
fi
RUNS=${RUNS:-5}

# median VALUES...: the middle value (the upper middle of an even count)
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }

# measure COMMAND...: sets seconds (wall time) and rss_kib (peak resident set) to the medians
# of $RUNS runs, standard output discarded.
measure() {
  local times=() peaks=() log t
  log=$(mktemp)
  TIMEFORMAT=%3R
  for ((i = 0; i < RUNS; i++)); do
    t=$( { time /usr/bin/time -f %M -o "$log" "$@" >/dev/null 2>/dev/null; } 2>&1 )
    times+=("$t")
    peaks+=("$(tail -n 1 "$log")")
  done
  rm -f "$log"
  seconds=$(median "${times[@]}")
  rss_kib=$(median "${peaks[@]}")
}

# report FILE MEDIASWEEP [ARGS...]: cat and mediasweep side by side, and mediasweep's peak
# memory above what the mapped file and its output must take. HEADER_LINES (2) lines of output
# before the entries are not counted as entries.
report() {
  local file=$1 bin=$2
  shift 2
  local size out_bytes entries cat_s cat_kib ms_s ms_kib
  size=$(stat -c %s "$file")
  cat "$file" >/dev/null  # warm the page cache
  measure cat "$file"
  cat_s=$seconds cat_kib=$rss_kib
  measure "$bin" "$@" "$file"
  ms_s=$seconds ms_kib=$rss_kib
  out_bytes=$("$bin" "$@" "$file" | wc -c)
  entries=$("$bin" "$@" "$file" | tail -n +$((${HEADER_LINES:-2} + 1)) | wc -l)
  echo "file:        $file ($size bytes)"
  echo "entries:     $entries ($out_bytes bytes of output)"
  printf 'cat:         %6.3f s  %8d KiB peak\n' "$cat_s" "$cat_kib"
  printf 'mediasweep:  %6.3f s  %8d KiB peak  (%.2f x cat)\n' "$ms_s" "$ms_kib" \
    "$(awk -v a="$ms_s" -v b="$cat_s" 'BEGIN { print (b > 0 ? a / b : 0) }')"
  printf 'above file + output: %d KiB\n' $((ms_kib - (size + out_bytes) / 1024))
}
