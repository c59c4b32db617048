#!/usr/bin/env bash
# Builds and starts Quorix. ./run.sh --demo (and ./run.sh where there is no display or no
# desktop program yet) runs quorix-cli on the bundled samples instead.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$("$here/scripts/setup.sh" release)
cmake --build "$dir" -j2 >&2
demo() {
  out="${TMPDIR:-/tmp}/quorix-demo"
  echo "quorix-cli scan samples --list:"
  { "$dir/quorix-cli" scan "$here/samples" --list || true; } | head -n 12
  echo "..."
  "$dir/quorix-cli" scan "$here/samples"
  echo "quorix-cli pack samples --out $out:"
  "$dir/quorix-cli" pack "$here/samples" --out "$out" --quiet
  if cmp -s <(cat "$here"/samples/*) <(cat "$out"/*); then echo "packed files are identical to the samples"; fi
}
if [ "${1:-}" = --demo ]; then
  demo
  exit 0
fi
if [ -x "$dir/quorix" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$dir/quorix" "$@"
fi
if [ $# -gt 0 ]; then exec "$dir/quorix-cli" "$@"; fi
# No window yet (or no display): the batch tool's help, then what it does on the samples.
"$dir/quorix-cli" --help
echo
demo
