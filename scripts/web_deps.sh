#!/usr/bin/env bash
# Builds the libraries Lumivex needs for the web (zlib, libpng, giflib, FreeType, HarfBuzz) from
# Debian's source packages with emscripten, into PREFIX (default build-web/deps/prefix). The
# sources are fetched once with apt-get source through a private apt configuration holding one
# deb-src line, so the machine's own apt setup is left as it is; a library already in PREFIX is
# not built again. Used by scripts/web.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps=${LUMIVEX_WEB_DEPS:-$root/build-web/deps}
prefix=$deps/prefix
jobs=${LUMIVEX_WEB_JOBS:-2}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" "$deps/src" "$prefix"

flags="-O2 -pthread"
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"
  "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_PREFIX_PATH=$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix"
  -DBUILD_SHARED_LIBS=OFF)

fetch() {  # fetch SOURCE_PACKAGE: unpacks it (Debian's patches applied) in $deps/src/SOURCE_PACKAGE
  local name=$1
  [ -d "$deps/src/$name" ] && return
  local apt_options=(-o "Dir::Etc::SourceList=$deps/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$deps/apt/lists" -o "Dir::Cache=$deps/apt/cache" -q)
  if [ ! -f "$deps/apt/sources.list" ]; then
    echo "deb-src http://deb.debian.org/debian bookworm main" >"$deps/apt/sources.list"
    apt-get "${apt_options[@]}" update >/dev/null
  fi
  local download=$deps/src/.download-$name
  rm -rf "$download" && mkdir -p "$download"
  # apt checks the files against the archive's signed index; dpkg-source's own signature check
  # has no keyring here and only warns.
  (cd "$download" && apt-get "${apt_options[@]}" source --download-only "$name" >/dev/null 2>&1 &&
    dpkg-source -x ./*.dsc unpacked >/dev/null 2>&1) || { echo "web deps: cannot fetch $name" >&2; exit 1; }
  mv "$download/unpacked" "$deps/src/$name"
  rm -rf "$download"
}

cmake_build() {  # cmake_build NAME SOURCE_DIR [CMAKE_ARGS...]
  local name=$1 source=$2
  shift 2
  emcmake cmake -S "$source" -B "$deps/build/$name" "${cmake_common[@]}" "$@" >"$deps/build-$name.log" 2>&1
  nice -n 10 cmake --build "$deps/build/$name" -j"$jobs" >>"$deps/build-$name.log" 2>&1
  cmake --install "$deps/build/$name" >>"$deps/build-$name.log" 2>&1
}

if [ ! -f "$prefix/lib/libz.a" ]; then
  echo "web deps: zlib"
  fetch zlib
  mkdir -p "$deps/src/zlib/win32" && touch "$deps/src/zlib/win32/zlib1.rc"
  # Its static and shared targets both make libz.a here: the static one alone, installed by hand.
  # (Ninja refuses that; make builds the one target asked for.)
  rm -rf "$deps/build/zlib"
  emcmake cmake -S "$deps/src/zlib" -B "$deps/build/zlib" "${cmake_common[@]:2}" -G "Unix Makefiles" \
    >"$deps/build-zlib.log" 2>&1
  nice -n 10 cmake --build "$deps/build/zlib" -j"$jobs" --target zlibstatic >>"$deps/build-zlib.log" 2>&1
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$deps/build/zlib/libz.a" "$prefix/lib/"
  cp "$deps/src/zlib/zlib.h" "$deps/build/zlib/zconf.h" "$prefix/include/"
fi

if [ ! -f "$prefix/lib/libpng.a" ]; then
  echo "web deps: libpng"
  fetch libpng1.6
  cmake_build libpng "$deps/src/libpng1.6" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_TOOLS=OFF "-DZLIB_ROOT=$prefix" -DM_LIBRARY=
fi

if [ ! -f "$prefix/lib/libgif.a" ]; then
  echo "web deps: giflib"
  fetch giflib
  mkdir -p "$deps/build/giflib"
  for c in dgif_lib egif_lib gifalloc gif_err gif_hash openbsd-reallocarray quantize; do
    [ -f "$deps/src/giflib/$c.c" ] || continue
    nice -n 10 emcc $flags -c "$deps/src/giflib/$c.c" -o "$deps/build/giflib/$c.o"
  done
  emar rcs "$prefix/lib/libgif.a" "$deps"/build/giflib/*.o
  mkdir -p "$prefix/include" && cp "$deps/src/giflib/gif_lib.h" "$prefix/include/"
fi

if [ ! -f "$prefix/lib/libfreetype.a" ]; then
  echo "web deps: FreeType"
  fetch freetype
  cmake_build freetype "$deps/src/freetype" -DFT_REQUIRE_ZLIB=ON "-DZLIB_ROOT=$prefix" -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
fi

if [ ! -f "$prefix/lib/libharfbuzz.a" ]; then
  echo "web deps: HarfBuzz"
  fetch harfbuzz
  cmake_build harfbuzz "$deps/src/harfbuzz" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF \
    -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DHB_BUILD_TESTS=OFF
fi
echo "web deps: ready in $prefix"
