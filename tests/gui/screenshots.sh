#!/usr/bin/env bash
# Pictures of the main window, the dialogs, the editors and the
# communication window, drawn by a real X server (Xvfb), and the time from
# start to the shown main window.
#   tests/gui/screenshots.sh [FOLDER]     (default: build/screenshots)
# Needs xvfb-run (Debian package xvfb) and a built tree (./run or ./test).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/screenshots}"
cmake --build "$root/build" --target zelny4 zelny4-screenshots >/dev/null
mkdir -p "$out"
ZELNY_BIN="$root/build/bin" xvfb-run -a -s "-screen 0 1280x800x24" \
  "$root/build/tests/zelny4-screenshots" "$out"

# Start-up of the real program: from the process start to the first paint
# of the main window, with a stored configuration (no first-run dialogs).
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/config/KWOR S.C."
printf '[1.0]\nKasa=1\nKaucje=1\n' >"$tmp/config/KWOR S.C./Zelny 4.conf"
for i in 1 2 3; do
  XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" ZELNY_STARTUP_TIME=1 \
    xvfb-run -a timeout 3 "$root/build/bin/zelny4" 2>&1 | grep 'start-up' || true
done
echo "Obrazy: $out"
