#!/usr/bin/env bash
# Lumivex in the browser.
#
#   scripts/web.sh build          installs what the project needs (scripts/setup.sh, as root),
#                                 builds zlib, libpng, giflib, FreeType and HarfBuzz for the web
#                                 once (cached in build-web/deps), then every program and example
#                                 into one site,
#                                 build-web/site/: index.html (the gallery) and NAME.html per program
#   scripts/web.sh serve [PORT]   serves the site on 127.0.0.1:PORT (default 8080) with the
#                                 cross-origin isolation headers its threads need
#
# A page takes ?script=demos/NAME.script&ticks=N (the demo scripts are copied into the site),
# ?stdin=PATH, ?fps=N, ?screen=WxH and ?scale=N; see the README.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
web=${LUMIVEX_WEB_BUILD:-$root/build-web}
site=$web/site
jobs=${LUMIVEX_WEB_JOBS:-2}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # Debian's emcc finds its node modules there

install_packages() {  # every package the project builds and tests with, emscripten among them
  "$root/scripts/setup.sh"
  command -v emcc >/dev/null ||
    { echo "the web build needs emscripten (scripts/setup.sh installs it, as root)" >&2; exit 1; }
}

gallery() {  # writes the index page: every program and example, one click away
  python3 - "$site" "$root" <<'EOF'
import html, os, shutil, sys
site, root = sys.argv[1], sys.argv[2]
os.makedirs(os.path.join(site, "gallery"), exist_ok=True)
programs = sorted(d for d in os.listdir(os.path.join(root, "programs"))
                  if os.path.isfile(os.path.join(root, "programs", d, "CMakeLists.txt"))
                  and d not in ("noise", "trees"))
examples = sorted(d for d in os.listdir(os.path.join(root, "examples"))
                  if os.path.isfile(os.path.join(site, d + ".html")))
cards = []
for name in programs + examples:
    if not os.path.isfile(os.path.join(site, name + ".html")):
        continue
    picture = ""
    for extension in (".gif", ".png"):
        source = os.path.join(root, "docs", "gallery", name + extension)
        if os.path.isfile(source):
            shutil.copy(source, os.path.join(site, "gallery", name + extension))
            picture = f'<img src="gallery/{name}{extension}" alt="{html.escape(name)}">'
            break
    demo = ""
    if os.path.isfile(os.path.join(site, "demos", name + ".script")):
        stdin = f"&amp;stdin=demos/{name}.input" if os.path.isfile(
            os.path.join(site, "demos", name + ".input")) else ""
        demo = (f' &middot; <a href="{name}.html?script=demos/{name}.script&amp;ticks=2026{stdin}">'
                "demo</a>")
    cards.append(f'<div><a href="{name}.html">{picture}<code>{html.escape(name)}</code></a>{demo}</div>')
page = f"""<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>Lumivex</title><link rel="stylesheet" href="lumivex_page.css"></head>
<body>
<header><a href="index.html">Lumivex</a> <span>every program in the browser: click one to run it
(the keys are in the README), or its demo to watch it run its script</span></header>
<div class="gallery">
{chr(10).join(cards)}
</div>
</body>
</html>
"""
with open(os.path.join(site, "index.html"), "w") as f:
    f.write(page)
EOF
}

build() {
  install_packages
  "$root/scripts/web_deps.sh"
  local deps=$web/deps/prefix
  # The link runs wasm-opt at -O1: at -O3 it took 7-9 s a program (the whole site's build time,
  # twice over) and made no difference to the frame times measured in the page.
  local link=-DCMAKE_EXE_LINKER_FLAGS=-O1
  echo "web: the library and the programs"
  emcmake cmake -S "$root" -B "$web/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_PREFIX_PATH=$deps" "-DCMAKE_FIND_ROOT_PATH=$deps" "-DLUMIVEX_WEB_SITE=$site" \
    "-DCMAKE_INSTALL_PREFIX=$web/prefix" -DLUMIVEX_WARNINGS_AS_ERRORS=ON "$link" >"$web/configure.log" 2>&1 ||
    { cat "$web/configure.log"; exit 1; }
  nice -n 10 cmake --build "$web/build" -j"$jobs"
  cmake --install "$web/build" >/dev/null
  # The examples build as a user's program does: against the installed web Lumivex.
  for example in "$root"/examples/*/; do
    local name
    name=$(basename "$example")
    echo "web: example $name"
    emcmake cmake -S "$example" -B "$web/examples/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      "-DCMAKE_PREFIX_PATH=$web/prefix;$deps" "-DCMAKE_FIND_ROOT_PATH=$web/prefix;$deps" \
      "-DCMAKE_RUNTIME_OUTPUT_DIRECTORY=$site" "$link" >"$web/examples-$name.log" 2>&1 ||
      { cat "$web/examples-$name.log"; exit 1; }
    nice -n 10 cmake --build "$web/examples/$name" -j"$jobs" >>"$web/examples-$name.log" 2>&1 ||
      { cat "$web/examples-$name.log"; exit 1; }
  done
  mkdir -p "$site/demos"
  cp "$root"/scripts/demos/* "$site/demos/"
  mkdir -p "$site/tests"  # the web tests' own scripts
  cp "$root"/tests/web/scripts/* "$site/tests/"
  gallery
  echo "web: the site is in $site (scripts/web.sh serve)"
}

case "${1:-}" in
  build) build ;;
  serve) exec python3 "$root/scripts/web_serve.py" "$site" "${2:-8080}" ;;
  *) echo "usage: scripts/web.sh build | serve [PORT]" >&2; exit 2 ;;
esac
