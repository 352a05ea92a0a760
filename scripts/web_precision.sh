#!/usr/bin/env bash
# Measures what the programs' extended-precision type does in the web build: builds a second
# site in which every program computes in double (LUMIVEX_WEB_DOUBLE_PROGRAMS), then runs every
# program's demo in both sites and natively, printing for each shot how many pixels differ from
# the native one, and the time of each program's timing script (tests/web/scripts/time-NAME.script)
# in the page and natively. Needs scripts/web.sh build and the native programs in build/bin (and
# key_echo in build/tests); takes a while.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build-web/precision
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
deps=$root/build-web/deps/prefix

programs=(blossom_trees effects fern iterated_maps mandelbrot_explorer perlin_noise perlin_textures
          plasma_family sierpinski windy_trees woggle)
emcmake cmake -S "$root" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_PREFIX_PATH=$deps" "-DCMAKE_FIND_ROOT_PATH=$deps" "-DLUMIVEX_WEB_SITE=$work/site" \
  "-DLUMIVEX_WEB_DOUBLE_PROGRAMS=$(IFS=';'; echo "${programs[*]}")" -DLUMIVEX_WEB_SOFT_PROGRAMS= \
  >"$work/configure.log" 2>&1
nice -n 10 cmake --build "$work/build" -j2 >"$work/build.log" 2>&1
mkdir -p "$work/site/demos" "$work/site/tests"
cp "$root"/scripts/demos/* "$work/site/demos/"
cp "$root"/tests/web/scripts/* "$work/site/tests/"
touch "$work/site/index.html"

for site in "$root/build-web/site" "$work/site"; do
  echo "== $site"
  for program in "${programs[@]}"; do
    node --experimental-websocket "$root/tests/web/web_test.js" --site "$site" \
      --bin "$root/build/bin" "demo:$program" "time:$program" | grep -v '^FAIL' || true
  done
done
