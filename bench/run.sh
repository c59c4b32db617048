#!/usr/bin/env bash
# Throughput of quorix-cli against cat, GNU strings and cp on a generated Unity-like corpus.
# Usage: bench/run.sh [SIZE_MB (default 256)] [--kernels] [--ui] [--chars]
# --ui: only the result frame over the corpus (first screen, jump to the end, memory per string).
# --chars: only the character sets frame over the whole Unicode table (open, expand, scroll, drag).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
size_mb=256
kernels=0
ui=0
chars=0
for a in "$@"; do
  case "$a" in
    --kernels) kernels=1 ;;
    --ui) ui=1 ;;
    --chars) chars=1 ;;
    *) size_mb=$a ;;
  esac
done
dir=$("$here/scripts/setup.sh" release)
if [ "$chars" = 1 ]; then
  cmake --build "$dir" -j2 --target quorix_chars_bench >&2
  "$dir/bench/quorix_chars_bench" 5
  exit
fi
if [ "$ui" = 1 ]; then cmake --build "$dir" -j2 --target quorix_ui_bench quorix-corpus >&2; else cmake --build "$dir" -j2 >&2; fi
cli="$dir/quorix-cli"
corpus="$here/bench/corpus/unity-$size_mb"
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

# best_of N CMD...: the best wall time in seconds of N runs; the peak RSS (KB) of the last goes to $work/rss
best_of() {
  local n=$1; shift
  local best=""
  for _ in $(seq "$n"); do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" > /dev/null
    read -r t rss < "$work/time"
    echo "$rss" > "$work/rss"
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$t; fi
  done
  echo "$best"
}
rate() { awk -v b="$bytes" -v t="$1" 'BEGIN {if (t <= 0) t = 0.01; printf "%.0f", b / 1e6 / t}'; }

find "$corpus" -type f -exec cat {} + > /dev/null # warm the page cache
t_cat=$(best_of 3 sh -c "find '$corpus' -type f -exec cat {} + > /dev/null")
t_strings=$(best_of 3 sh -c "find '$corpus' -type f -exec strings -n 4 {} + > /dev/null")
t_scan=$(best_of 3 "$cli" scan "$corpus" "${opts[@]}")
rss_scan=$(cat "$work/rss")
t_cp=$(best_of 3 sh -c "rm -rf '$work/cp' && cp -r '$corpus' '$work/cp'")
t_pack=$(best_of 3 sh -c "rm -rf '$work/pack' && '$cli' pack '$corpus' --out '$work/pack' ${opts[*]}")
t_pack_only=$(awk -v a="$t_pack" -v b="$t_scan" 'BEGIN {d = a - b; if (d < 0.01) d = 0.01; print d}')
if ! diff -rq "$corpus" "$work/pack" > /dev/null; then echo "pack did not reproduce the corpus" >&2; exit 1; fi

t_export=$(best_of 3 "$cli" export "$corpus" "$work/corpus.csv" "${opts[@]}")
out_bytes=$(( $(stat -c %s "$work/corpus.csv") + $(stat -c %s "$work/corpus.bin") ))
t_export_only=$(awk -v a="$t_export" -v b="$t_scan" 'BEGIN {d = a - b; if (d < 0.01) d = 0.01; print d}')
out_rate() { awk -v b="$out_bytes" -v t="$1" 'BEGIN {if (t <= 0) t = 0.01; printf "%.0f", b / 1e6 / t}'; }

# Filter: 20 enabled patterns, 10 plain and 10 regular expressions.
{
  echo '<Filter>'
  for w in dragon castle potion merchant beware village sword kings quest reward; do
    echo "<Pattern Enabled=\"True\">$w of</Pattern>"
  done
  for r in '^m_[A-Z]' 'gold coins$' '\\bkey lost\\b' '(?i)hello traveler' 'night falls!' '^the \\w+ of' 'mana\\s+potion' '[0-9]{3}' 'up (up|level)' 'forest (before|dark)'; do
    echo "<Pattern Enabled=\"True\" RegEx=\"True\">$r</Pattern>"
  done
  echo '</Filter>'
} > "$work/filter.xml"
t_filter_scan=$(best_of 3 "$cli" scan "$corpus" "${opts[@]}" --filter-file "$work/filter.xml")
t_filter=$(awk -v a="$t_filter_scan" -v b="$t_scan" 'BEGIN {d = a - b; if (d < 0.01) d = 0.01; print d}')
filtered=$("$cli" scan "$corpus" "${opts[@]}" --filter-file "$work/filter.xml" --list | grep -c $'\tfiltered$' || true)

# Import of the exported corpus, and packing from it.
"$cli" export "$corpus" "$work/corpus.csv" "${opts[@]}" > /dev/null
t_import=$(best_of 3 "$cli" import "$work/corpus.csv" --quiet)
rss_import=$(cat "$work/rss")
t_import_pack=$(best_of 1 sh -c "rm -rf '$work/corpus_new' && '$cli' pack '$work/corpus.csv' --quiet")
if ! diff -rq "$corpus" "$work/corpus_new" > /dev/null; then echo "import and pack did not reproduce the corpus" >&2; exit 1; fi
t_import_pack_only=$(awk -v a="$t_import_pack" -v b="$t_import" 'BEGIN {d = a - b; if (d < 0.01) d = 0.01; print d}')
strings_count=$("$cli" scan "$corpus" "${opts[@]}" | sed 's/.*strings: \([0-9]*\).*/\1/')

summary=$("$cli" scan "$corpus" "${opts[@]}")
echo "corpus: $mb MB in $(find "$corpus" -type f | wc -l) files; $summary"
printf '%-34s %8s %8s\n' "command" "seconds" "MB/s"
printf '%-34s %8s %8s\n' "cat" "$t_cat" "$(rate "$t_cat")"
printf '%-34s %8s %8s\n' "strings -n 4" "$t_strings" "$(rate "$t_strings")"
printf '%-34s %8s %8s\n' "quorix-cli scan --chars 0020-007E" "$t_scan" "$(rate "$t_scan")"
printf '%-34s %8s %8s\n' "cp -r" "$t_cp" "$(rate "$t_cp")"
printf '%-34s %8s %8s\n' "quorix-cli pack (scan + write)" "$t_pack" "$(rate "$t_pack")"
printf '%-34s %8s %8s\n' "  of which writing" "$t_pack_only" "$(rate "$t_pack_only")"
echo "export writes $(awk -v b="$out_bytes" 'BEGIN {printf "%.1f", b / 1e6}') MB of CSV (UTF-16) and side file; MB/s below are of those bytes"
printf '%-34s %8s %8s\n' "quorix-cli export (scan + write)" "$t_export" "$(out_rate "$t_export")"
printf '%-34s %8s %8s\n' "  of which writing" "$t_export_only" "$(out_rate "$t_export_only")"
 printf '%-34s %8s %8s\n' "Filter, 20 patterns (scan excluded)" "$t_filter" "$(awk -v n="$strings_count" -v t="$t_filter" 'BEGIN {printf "%.1f M strings/s", n / 1e6 / t}')"
echo "  ($filtered of $strings_count strings filtered)"
printf '%-34s %8s %8s\n' "quorix-cli import (CSV + side file)" "$t_import" "$(out_rate "$t_import")"
printf '%-34s %8s %8s\n' "quorix-cli pack from the CSV" "$t_import_pack" "$(rate "$t_import_pack")"
printf '%-34s %8s %8s\n' "  of which writing" "$t_import_pack_only" "$(rate "$t_import_pack_only")"
echo "import peak memory: $(awk -v r="$rss_import" 'BEGIN {printf "%.0f MB", r / 1024}')"
awk -v s="$t_scan" -v g="$t_strings" -v p="$t_pack" -v w="$t_pack_only" -v c="$t_cp" -v r="$rss_scan" -v b="$bytes" 'BEGIN {
  printf "scan vs strings: %.2fx (target >= 1.5)\n", g / s
  printf "pack vs cp -r: %.2fx for scan + write, %.2fx for writing alone (target >= 0.5)\n", c / p, c / w
  printf "scan peak memory: %.0f MB = %.2fx the corpus (target <= 2.5)\n", r / 1024, r * 1024 / b
}'
if [ "$kernels" = 1 ]; then
  "$dir/bench/quorix_kernels" --benchmark_min_time=0.2
  "$dir/bench/quorix_ucd_bench" --benchmark_min_time=0.2
fi
