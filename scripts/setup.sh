#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing) and configures a build folder.
# Usage: scripts/setup.sh [release|asan|tsan]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}

packages=(build-essential cmake ninja-build pkg-config
  qt6-base-dev libpugixml-dev libpcre2-dev libicu-dev libcurl4-openssl-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev unicode-data)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q "${missing[@]}" >&2 || { apt-get update -q >&2 && apt-get install -y -q "${missing[@]}" >&2; }
  else
    echo "setup: missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 2
  fi
fi

case "$kind" in
  release) dir="$here/build";      flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan)    dir="$here/build-asan"; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORIX_SANITIZE=ON -DQUORIX_BENCH=OFF) ;;
  tsan)    dir="$here/build-tsan"; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORIX_TSAN=ON -DQUORIX_BENCH=OFF) ;;
  *) echo "setup: unknown build kind '$kind' (release, asan or tsan)" >&2; exit 2 ;;
esac
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$here" -B "$dir" -G Ninja "${flags[@]}" >&2
fi
echo "$dir"
