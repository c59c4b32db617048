#!/usr/bin/env bash
# Builds and starts Quorix. With --demo (or without a display, or before the
# desktop program exists) runs quorix-cli instead.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$("$here/scripts/setup.sh" release)
cmake --build "$dir" -j2 >&2
if [ "${1:-}" = --demo ]; then
  shift
  exec "$dir/quorix-cli" --help
fi
if [ -x "$dir/quorix" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$dir/quorix" "$@"
fi
exec "$dir/quorix-cli" "${@:---help}"
