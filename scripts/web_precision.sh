#!/usr/bin/env bash
# Measures what the programs' extended-precision type does in the web build: builds a second
# site in which Extended is double (a copy of the sources with numeric.h's type and the programs'
# long double literals made double), then runs every program's demo in both sites and natively,
# printing for each shot how many pixels differ from the native one and each demo's time.
# Needs scripts/web.sh build and the native programs in build/bin; takes a while.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build-web/precision
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
deps=$root/build-web/deps/prefix

rm -rf "$work/src" && mkdir -p "$work/src"
(cd "$root" && git ls-files -z | xargs -0 cp --parents -t "$work/src")
sed -i 's/^using Extended = long double;/using Extended = double;/' \
  "$work/src/lumivex/include/lumivex/numeric.h"
# Floating literals with the long double suffix (1.5L, 0x1p52L, 3.14e0L) lose it.
find "$work/src/programs" "$work/src/lumivex/include/lumivex/numeric.h" -name '*.h' -o -name '*.cc' |
  xargs sed -i -E 's/\b((0x[0-9a-fA-F.]+p[-+]?[0-9]+)|([0-9]+\.[0-9]*([eE][-+]?[0-9]+)?)|([0-9]+[eE][-+]?[0-9]+))L\b/\1/g'
emcmake cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_PREFIX_PATH=$deps" "-DCMAKE_FIND_ROOT_PATH=$deps" "-DLUMIVEX_WEB_SITE=$work/site" \
  >"$work/configure.log" 2>&1
nice -n 10 cmake --build "$work/build" -j2 >"$work/build.log" 2>&1
mkdir -p "$work/site/demos" "$work/site/tests"
cp "$root"/scripts/demos/* "$work/site/demos/"
cp "$root"/tests/web/scripts/* "$work/site/tests/"
touch "$work/site/index.html"

programs=(blossom_trees effects fern iterated_maps mandelbrot_explorer perlin_noise perlin_textures
          plasma_family sierpinski windy_trees woggle)
for site in "$root/build-web/site" "$work/site"; do
  echo "== $site"
  for program in "${programs[@]}"; do
    node --experimental-websocket "$root/tests/web/web_test.js" --site "$site" \
      --bin "$root/build/bin" "demo:$program" | grep -v '^FAIL' || true
  done
done
