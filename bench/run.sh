#!/usr/bin/env bash
# Throughput of quorix-cli against cat, GNU strings, cp and a simple scan loop on a generated
# Unity-like corpus, and a check that every output is byte-identical to a saved baseline.
# Usage: bench/run.sh [SIZE_MB (default 256)] [--kernels] [--ui] [--chars] [--save-baseline]
# --ui: only the result frame over the corpus (first screen, jump to the end, memory per string).
# --chars: only the character sets frame over the whole Unicode table (open, expand, scroll, drag).
# --save-baseline: keep the outputs (listings, CSV, side file) and a copy of this build's quorix-cli
#   (or of the program QUORIX_BASELINE_CLI names) in bench/corpus/unity-SIZE.baseline; later runs
#   compare with them and time the saved program's import side by side.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
size_mb=256
kernels=0
ui=0
chars=0
save=0
for a in "$@"; do
  case "$a" in
    --kernels) kernels=1 ;;
    --ui) ui=1 ;;
    --chars) chars=1 ;;
    --save-baseline) save=1 ;;
    *) size_mb=$a ;;
  esac
done
dir=$("$here/scripts/setup.sh" release)
if [ "$chars" = 1 ]; then
  cmake --build "$dir" -j2 --target quorix_chars_bench >&2
  "$dir/bench/quorix_chars_bench" 5
  exit
fi
targets=(quorix-cli quorix-corpus quorix-refloop)
[ "$kernels" = 1 ] && targets+=(quorix_kernels quorix_ucd_bench)
if [ "$ui" = 1 ]; then targets=(quorix_ui_bench quorix-corpus); fi
cmake --build "$dir" -j2 --target "${targets[@]}" >&2
cli="$dir/quorix-cli"
corpus="$here/bench/corpus/unity-$size_mb"
baseline="$here/bench/corpus/unity-$size_mb.baseline"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -d "$corpus" ]; then
  echo "generating $size_mb MB corpus in $corpus" >&2
  "$dir/bench/quorix-corpus" "$corpus" $((size_mb * 1000000)) 1 >&2
fi
if [ "$ui" = 1 ]; then
  "$dir/bench/quorix_ui_bench" "$corpus" 3
  exit
fi
bytes=$(find "$corpus" -type f -printf '%s\n' | awk '{s+=$1} END {print s}')
mb=$(awk -v b="$bytes" 'BEGIN {printf "%.1f", b / 1e6}')
opts=(--set SearchDepth=1 --chars 0020-007E --quiet)
cores=$(nproc)

# best_of N CMD...: the best wall time in seconds of N runs; the peak RSS (KB) of the last goes to
# $work/rss, and the best of each "timing: PHASE SECONDS" line the program printed to $work/phase.PHASE
best_of() {
  local n=$1; shift
  local best=""
  rm -f "$work"/phase.*
  for _ in $(seq "$n"); do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; exit 1; }
    read -r t rss < "$work/time"
    echo "$rss" > "$work/rss"
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$t; fi
    while read -r _ phase secs; do
      if [ ! -f "$work/phase.$phase" ] || awk -v a="$secs" -v b="$(cat "$work/phase.$phase")" 'BEGIN {exit !(a < b)}'; then
        echo "$secs" > "$work/phase.$phase"
      fi
    done < <(grep '^timing: ' "$work/err" || true)
  done
  echo "$best"
}
phase() { cat "$work/phase.$1"; }
rate() { awk -v b="$bytes" -v t="$1" 'BEGIN {if (t <= 0) t = 0.01; printf "%.0f", b / 1e6 / t}'; }
row() { printf '%-40s %8s %8s\n' "$1" "$2" "$3"; }

# The outputs compared with the baseline: listings of the store after a scan, a filtered scan and
# an import, the CSV and its side file.
filter_xml="$work/filter.xml"
{ # 20 enabled patterns, 10 plain and 10 regular expressions.
  echo '<Filter>'
  for w in dragon castle potion merchant beware village sword kings quest reward; do
    echo "<Pattern Enabled=\"True\">$w of</Pattern>"
  done
  for r in '^m_[A-Z]' 'gold coins$' '\\bkey lost\\b' '(?i)hello traveler' 'night falls!' '^the \\w+ of' 'mana\\s+potion' '[0-9]{3}' 'up (up|level)' 'forest (before|dark)'; do
    echo "<Pattern Enabled=\"True\" RegEx=\"True\">$r</Pattern>"
  done
  echo '</Filter>'
} > "$filter_xml"
outputs() { # outputs CLI DIR
  mkdir -p "$2"
  "$1" scan "$corpus" "${opts[@]}" --list > "$2/scan.list"
  "$1" scan "$corpus" "${opts[@]}" --filter-file "$filter_xml" --list > "$2/filter.list"
  "$1" export "$corpus" "$2/corpus.csv" "${opts[@]}" > /dev/null
  "$1" import "$2/corpus.csv" --quiet --list > "$2/import.list"
}
if [ "$save" = 1 ]; then
  base_cli=${QUORIX_BASELINE_CLI:-$cli}
  rm -rf "$baseline"
  mkdir -p "$baseline"
  cp "$base_cli" "$baseline/quorix-cli"
  outputs "$baseline/quorix-cli" "$baseline"
  echo "baseline saved in $baseline" >&2
fi

find "$corpus" -type f -exec cat {} + > /dev/null # warm the page cache
files=$(find "$corpus" -type f | sort)
t_cat=$(best_of 3 sh -c "find '$corpus' -type f -exec cat {} + > /dev/null")
t_strings=$(best_of 3 sh -c "find '$corpus' -type f -exec strings -n 4 {} + > /dev/null")
# shellcheck disable=SC2086
t_ref=$(best_of 3 "$dir/bench/quorix-refloop" $files)
t_scan=$(best_of 3 "$cli" scan "$corpus" "${opts[@]}" --timings)
rss_scan=$(cat "$work/rss")
t_scan_only=$(phase scan)
t_cp=$(best_of 3 sh -c "rm -rf '$work/cp' && cp -r '$corpus' '$work/cp'")
rm -rf "$work/cp"
t_pack=$(best_of 3 sh -c "rm -rf '$work/pack' && '$cli' pack '$corpus' --out '$work/pack' ${opts[*]} --timings")
t_pack_only=$(phase pack)
if ! diff -rq "$corpus" "$work/pack" > /dev/null; then echo "pack did not reproduce the corpus" >&2; exit 1; fi
rm -rf "$work/pack"

t_export=$(best_of 3 "$cli" export "$corpus" "$work/corpus.csv" "${opts[@]}" --timings)
t_export_only=$(phase export)
out_bytes=$(( $(stat -c %s "$work/corpus.csv") + $(stat -c %s "$work/corpus.bin") ))
out_rate() { awk -v b="$out_bytes" -v t="$1" 'BEGIN {if (t <= 0) t = 0.01; printf "%.0f", b / 1e6 / t}'; }

t_filter_scan=$(best_of 3 "$cli" scan "$corpus" "${opts[@]}" --filter-file "$filter_xml" --timings)
t_filter=$(awk -v a="$t_filter_scan" -v b="$t_scan" 'BEGIN {d = a - b; if (d < 0.01) d = 0.01; print d}')
strings_count=$("$cli" scan "$corpus" "${opts[@]}" | sed 's/.*strings: \([0-9]*\).*/\1/')

t_import=$(best_of 3 "$cli" import "$work/corpus.csv" --quiet --timings)
rss_import=$(cat "$work/rss")
t_import_pack=$(best_of 3 sh -c "rm -rf '$work/corpus_new' && '$cli' pack '$work/corpus.csv' --quiet --timings")
t_import_pack_only=$(phase pack)
if ! diff -rq "$corpus" "$work/corpus_new" > /dev/null; then echo "import and pack did not reproduce the corpus" >&2; exit 1; fi
rm -rf "$work/corpus_new"
t_import_old=""
if [ -x "$baseline/quorix-cli" ]; then
  t_import_old=$(best_of 3 "$baseline/quorix-cli" import "$work/corpus.csv" --quiet)
  rss_import_old=$(cat "$work/rss")
fi

identity="no baseline (bench/run.sh $size_mb --save-baseline with the program to compare with)"
if [ -d "$baseline" ]; then
  outputs "$cli" "$work/now"
  identity="byte-identical to the baseline"
  for f in scan.list filter.list corpus.csv corpus.bin import.list; do
    if ! cmp -s "$baseline/$f" "$work/now/$f"; then identity="DIFFERENT from the baseline"; echo "differs from the baseline: $f" >&2; fi
  done
fi

summary=$("$cli" scan "$corpus" "${opts[@]}")
echo "corpus: $mb MB in $(find "$corpus" -type f | wc -l) files; $summary"
echo "machine: $cores cores; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
row "command" "seconds" "MB/s"
row "cat" "$t_cat" "$(rate "$t_cat")"
row "strings -n 4" "$t_strings" "$(rate "$t_strings")"
row "reference loop (one core)" "$t_ref" "$(rate "$t_ref")"
row "quorix-cli scan --chars 0020-007E" "$t_scan" "$(rate "$t_scan")"
row "  of which scanning" "$t_scan_only" "$(rate "$t_scan_only")"
row "cp -r" "$t_cp" "$(rate "$t_cp")"
row "quorix-cli pack (scan + write)" "$t_pack" "$(rate "$t_pack")"
row "  of which writing" "$t_pack_only" "$(rate "$t_pack_only")"
echo "export writes $(awk -v b="$out_bytes" 'BEGIN {printf "%.1f", b / 1e6}') MB of CSV (UTF-16) and side file; MB/s below are of those bytes"
row "quorix-cli export (scan + write)" "$t_export" "$(out_rate "$t_export")"
row "  of which writing" "$t_export_only" "$(out_rate "$t_export_only")"
row "Filter, 20 patterns (scan excluded)" "$t_filter" "$(awk -v n="$strings_count" -v t="$t_filter" 'BEGIN {printf "%.1f M strings/s", n / 1e6 / t}')"
row "quorix-cli import (CSV + side file)" "$t_import" "$(out_rate "$t_import")"
[ -n "$t_import_old" ] && row "  baseline program's import" "$t_import_old" "$(out_rate "$t_import_old")"
row "quorix-cli pack from the CSV" "$t_import_pack" "$(rate "$t_import_pack")"
row "  of which writing" "$t_import_pack_only" "$(rate "$t_import_pack_only")"
echo "outputs (listings after scan, filter and import; CSV; side file): $identity"
awk -v s="$t_scan" -v g="$t_strings" -v ref="$t_ref" -v n="$cores" -v w="$t_pack_only" -v wi="$t_import_pack_only" \
    -v c="$t_cp" -v r="$rss_scan" -v ri="$rss_import" -v b="$bytes" -v e="$t_export_only" -v ob="$out_bytes" \
    -v ti="$t_import" -v to="$t_import_old" -v ro="${rss_import_old:-0}" 'BEGIN {
  printf "scan vs strings: %.2fx (target >= 2.5)\n", g / s
  printf "scan per core vs the reference loop: %.2fx (target >= 1)\n", ref / s / n
  printf "scan peak memory: %.0f MB = %.2fx the corpus (target <= 2)\n", r / 1024, r * 1024 / b
  printf "pack writing vs cp -r: %.2fx after a scan, %.2fx after an import (target >= 0.5)\n", c / w, c / wi
  printf "export writing: %.0f MB/s (target >= 400)\n", ob / 1e6 / e
  if (to != "") printf "import vs the baseline program: %.2fx faster (target >= 3); its peak memory %.0f MB\n", to / ti, ro / 1024
  printf "import peak memory: %.0f MB = %.2fx the data files (target <= 1.5)\n", ri / 1024, ri * 1024 / b
}'
if [ "$kernels" = 1 ]; then
  "$dir/bench/quorix_kernels" --benchmark_min_time=0.2
  "$dir/bench/quorix_ucd_bench" --benchmark_min_time=0.2
fi
