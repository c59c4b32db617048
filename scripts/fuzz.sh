#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz, and runs them. Not part of ./test.sh or ctest.
# Usage: scripts/fuzz.sh                      build every target
#        scripts/fuzz.sh run <target> <secs>  run one target (csv_table, csv_import_pack,
#                                             scan_pack, xml_doc, ucd_loaders) for that long
#        scripts/fuzz.sh list                 the targets
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir="$here/build-fuzz"
targets=(csv_table csv_import_pack scan_pack xml_doc ucd_loaders)

# libFuzzer's runtime comes with clang's compiler-rt on Debian 12 (libclang-rt-14-dev).
ensure_packages() {
  local packages=(clang-14 libclang-rt-14-dev cmake ninja-build pkg-config
    libpugixml-dev libpcre2-dev libicu-dev libcurl4-openssl-dev unicode-data)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" = 0 ]; then
    echo "fuzz: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q "${missing[@]}" >&2 || { apt-get update -q >&2 && apt-get install -y -q "${missing[@]}" >&2; }
  else
    echo "fuzz: missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 2
  fi
}

build() {
  ensure_packages
  local flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DQUORIX_FUZZ=ON -DQUORIX_TESTS=OFF -DQUORIX_BENCH=OFF \
      ${CCACHE_DIR:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache} >&2
  fi
  cmake --build "$dir" -j2 --target quorix_fuzz >&2
}

# The corpus of a target: seeded once by fuzz_seeds, then grown by every run.
corpus() {
  local target=$1 folder="$dir/corpus/$1"
  if [ ! -d "$folder" ] || [ -z "$(ls -A "$folder")" ]; then
    mkdir -p "$folder"
    "$dir/fuzz/fuzz_seeds" "$here" "$target" "$folder" >&2
  fi
  echo "$folder"
}

run() {
  local target=$1 seconds=$2
  [[ " ${targets[*]} " == *" $target "* ]] || { echo "fuzz: unknown target '$target' (${targets[*]})" >&2; exit 2; }
  build
  local folder findings log
  folder=$(corpus "$target")
  findings="$dir/findings/$target"
  mkdir -p "$findings"
  log="$dir/$target.log"
  local dict=()
  [ -f "$here/tests/fuzz/$target.dict" ] && dict=(-dict="$here/tests/fuzz/$target.dict")
  echo "fuzz: running $target for ${seconds}s, corpus $folder, findings in $findings, log $log" >&2
  # The targets write and sync small files at every input: on a memory file system that costs
  # nothing, on a disk it halves the speed.
  if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
  # -fork keeps the run going past a finding; each one is saved under findings/.
  set +e
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$dir/fuzz/fuzz_$target" "$folder" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
      -artifact_prefix="$findings/" -print_final_stats=1 "${dict[@]}" >"$log" 2>&1
  local rc=$?
  set -e
  # The fork mode's last status line carries the totals: "#N: cov: ... oom/timeout/crash: a/b/c".
  local status execs problems
  status=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
  execs=$(echo "$status" | grep -Eo '^#[0-9]+' | tr -d '#')
  problems=$(echo "$status" | grep -Eo 'oom/timeout/crash: [0-9/]+' | cut -d' ' -f2)
  echo "target:     $target"
  echo "executions: ${execs:-unknown}"
  echo "corpus:     $(ls "$folder" | wc -l) inputs"
  echo "findings:   $(ls "$findings" | wc -l) files in $findings (oom/timeout/crash: ${problems:-0/0/0})"
  ls "$findings" | sed 's/^/  /'
  [ -z "$(ls -A "$findings")" ] || echo "replay:     TMPDIR=${TMPDIR:-/tmp} $dir/fuzz/fuzz_$target <file>   (prints the stack)"
  echo "exit:       $rc"
}

case "${1:-build}" in
  build) build ;;
  run) [ $# -eq 3 ] && [[ "$3" =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/fuzz.sh run <target> <seconds> (seconds > 0)" >&2; exit 2; }; run "$2" "$3" ;;
  list) printf '%s\n' "${targets[@]}" ;;
  *) echo "usage: scripts/fuzz.sh [build | run <target> <seconds> | list]" >&2; exit 2 ;;
esac
