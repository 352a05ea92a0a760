#!/usr/bin/env bash
# Runs scripts/gallery.sh on the programs built in BIN, writing into OUT (never docs/gallery), with
# animations of two frames each, and checks that it made a PNG for every program and a GIF for
# every gallery script.
set -euo pipefail
root=$1 bin=$2 out=$3
rm -rf "$out"
"$root/scripts/gallery.sh" --bin "$bin" --out "$out" --quick
status=0
for program in "$bin"/*; do
  picture=$out/$(basename "$program").png
  if [ "$(head -c 4 "$picture" 2>/dev/null | tail -c 3)" != PNG ]; then
    echo "FAILED: no picture $picture" >&2
    status=1
  fi
done
for script in "$root"/scripts/gallery/*.script; do
  animation=$out/$(basename "$script" .script).gif
  if [ "$(head -c 4 "$animation" 2>/dev/null)" != GIF8 ]; then
    echo "FAILED: no animation $animation" >&2
    status=1
  fi
done
exit $status
