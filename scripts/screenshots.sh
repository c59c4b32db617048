#!/usr/bin/env bash
# Renders the window on the offscreen platform over a copy of samples/ and puts the pictures into
# docs/: after a scan with the options and filter panels open, and after a CSV import.
# The window test that walks through both takes them. Usage: scripts/screenshots.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-}
if [ -z "$dir" ]; then
  if [ -f "$here/build/build.ninja" ]; then dir="$here/build"; else dir=$("$here/scripts/setup.sh" release); fi
fi
cmake --build "$dir" -j2 --target ui_MainFlowTest >&2
grabs=$(mktemp -d)
trap 'rm -rf "$grabs"' EXIT
QT_QPA_PLATFORM=offscreen QUORIX_GRAB_DIR="$grabs" "$dir/ui_MainFlowTest" ScanEditExportImportPack > "$grabs/log" 2>&1 ||
  { cat "$grabs/log" >&2; exit 1; }
mkdir -p "$here/docs"
cp "$grabs/MainWindow-Samples.png" "$here/docs/window-scan.png"
cp "$grabs/MainWindow-Import.png" "$here/docs/window-import.png"
echo "docs/window-scan.png docs/window-import.png"
