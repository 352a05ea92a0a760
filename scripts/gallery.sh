#!/usr/bin/env bash
# Makes the gallery: runs every program headless through its demo script
# (scripts/demos/NAME.script, with NAME.input on standard input where there is one) with a fixed
# tick count, and writes one small PNG a program into docs/gallery/; and runs the programs that
# move through their gallery scripts (scripts/gallery/NAME.script), which record animated GIFs,
# and writes those, made smaller, beside the pictures.
#
#   scripts/gallery.sh                 build, then write docs/gallery/NAME.png and NAME.gif
#   scripts/gallery.sh --bin DIR --out DIR [--quick]
#                                      use the programs already built in DIR, write elsewhere;
#                                      --quick makes the animations two frames each, unpaced
#
# A gallery script's first line says how its program runs and how its GIF is made smaller:
# "# gallery:" and any of fps=N (LUMIVEX_FPS), screen=WxH (LUMIVEX_SCREEN), size=P% (the frames
# scaled to P%), step=CS (every frame shown CS hundredths of a second: for a drawing too quick to
# watch) and hold=CS (the last frame shown that long before the animation starts again).
#
# LUMIVEX_SCREEN sets the headless screen (plasma_family fills it); ImageMagick makes the
# thumbnails and the smaller animations (scripts/setup.sh installs it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bin=""
out=$root/docs/gallery
quick=0
while [ $# -gt 0 ]; do
  case $1 in
    --bin) bin=$(cd "$2" && pwd); shift 2 ;;
    --out) mkdir -p "$2"; out=$(cd "$2" && pwd); shift 2 ;;
    --quick) quick=1; shift ;;
    *) echo "usage: $0 [--bin DIR] [--out DIR] [--quick]" >&2; exit 2 ;;
  esac
done

if ! convert -version 2>/dev/null | grep ImageMagick >/dev/null || ! command -v montage >/dev/null; then
  echo "gallery.sh: ImageMagick is needed (scripts/setup.sh installs it)" >&2
  exit 1
fi

# The programs: every folder of programs/ but the shared ones.
programs=()
for dir in "$root"/programs/*/; do
  name=$(basename "$dir")
  [ -f "$dir/CMakeLists.txt" ] && [ "$name" != noise ] && [ "$name" != trees ] && programs+=("$name")
done

if [ -z "$bin" ]; then
  "$root"/scripts/setup.sh
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  cmake --build "$root/build" -j "$(nproc)" --target "${programs[@]}"
  bin=$root/build/bin
fi

mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/lumivex-gallery.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The animations: the programs with a gallery script, and each one's settings.
animations=()
declare -A settings
for script in "$root"/scripts/gallery/*.script; do
  name=$(basename "$script" .script)
  animations+=("$name")
  settings[$name]=$(sed -n '1s/^# gallery://p' "$script")
done
setting() {  # setting NAME KEY: the value of KEY=VALUE in NAME's settings, or nothing
  local word
  for word in ${settings[$1]}; do
    [ "${word%%=*}" = "$2" ] && echo "${word#*=}"
  done
  return 0
}

# The stills, all at once (most of the time goes to the effects' timed waits); then the
# animations, all at once: they record in real time, so they run on a machine less busy.
mkdir -p "$work/animations"
declare -A pids
await_runs() {
  local run log failed=0
  for run in "${!pids[@]}"; do
    if ! wait "${pids[$run]}"; then
      log=$work/$run.log
      [ "${run#animation-}" != "$run" ] && log=$work/animations/${run#animation-}.log
      echo "gallery.sh: $run failed; its output:" >&2
      cat "$log" >&2
      failed=1
    fi
  done
  pids=()
  [ $failed -eq 0 ] || exit 1
}
for name in "${programs[@]}"; do
  script=$root/scripts/demos/$name.script
  [ -f "$script" ] || { echo "gallery.sh: $name has no demo script ($script)" >&2; exit 1; }
  input=$root/scripts/demos/$name.input
  [ -f "$input" ] || input=/dev/null
  sed "s|@OUT@|$work|g" "$script" > "$work/$name.script"
  LUMIVEX_BACKEND=headless LUMIVEX_SCRIPT="$work/$name.script" LUMIVEX_TICKS=2026 \
    timeout 180 "$bin/$name" < "$input" > "$work/$name.log" 2>&1 &
  pids[$name]=$!
done
await_runs
for name in "${animations[@]}"; do
  input=$root/scripts/demos/$name.input
  [ -f "$input" ] || input=/dev/null
  script=$work/animations/$name.script
  if [ $quick -eq 1 ]; then
    # Two frames a recording, short timed waits, no pacing.
    sed -E -e "s|@OUT@|$work/animations|g" \
        -e 's/^record ([^ ]+) [0-9]+( every [0-9]+)?$/record \1 2\2/' \
        -e 's/^wait ms [0-9]+/wait ms 50/' "$root/scripts/gallery/$name.script" > "$script"
    fps=""
  else
    sed "s|@OUT@|$work/animations|g" "$root/scripts/gallery/$name.script" > "$script"
    fps=$(setting "$name" fps)
  fi
  screen=$(setting "$name" screen)
  env ${fps:+LUMIVEX_FPS=$fps} ${screen:+LUMIVEX_SCREEN=$screen} LUMIVEX_BACKEND=headless \
    LUMIVEX_SCRIPT="$script" LUMIVEX_TICKS=2026 \
    timeout 180 "$bin/$name" < "$input" > "$work/animations/$name.log" 2>&1 &
  pids[animation-$name]=$!
done
await_runs

# The shot that shows each program, where it is not NAME.png.
declare -A shot=(
  [blossom_trees]=blossom_trees_2.png
  [mandelbrot_explorer]=mandelbrot_explorer_zoomed.png
  [perlin_textures]=perlin_textures-row60.png
  [windy_trees]=windy_trees_frame20.png
  [woggle]=woggle_1.png
)
# Each picture 320 pixels wide (the effects: all eight in a grid) in at most 256 colours, without
# time stamps, so that a program that draws the same picture again gives the same file (the
# effects run for a time, so theirs differs from run to run).
for name in "${programs[@]}"; do
  if [ "$name" = effects ]; then
    montage "$work"/effects_[1-8].png -tile 4x2 -geometry 160x120+1+1 -background '#404040' \
      "$work/effects-grid.png"
    resize=("$work/effects-grid.png")
  else
    resize=("$work/${shot[$name]:-$name.png}" -filter Box -resize 320x)
  fi
  convert "${resize[@]}" -strip -define png:exclude-chunks=date,time +dither -colors 256 \
    "PNG8:$out/$name.png"
done
# Each animation made smaller: scaled, repeated frames merged (their times added), slowed down
# or held at its end where its settings say so, and stored frame by frame as changes only.
for name in "${animations[@]}"; do
  args=("$work/animations/$name.gif" -coalesce)
  size=$(setting "$name" size)
  step=$(setting "$name" step)
  hold=$(setting "$name" hold)
  [ -n "$size" ] && args+=(-sample "$size")
  args+=(-layers RemoveDups)
  [ -n "$step" ] && args+=(-set delay "$step")
  [ -n "$hold" ] && args+=(\( -clone -1 -set delay "$hold" \) -delete -2)
  convert "${args[@]}" -layers Optimize "$out/$name.gif"
done
du -ch "$out"/*.png "$out"/*.gif | tail -1 | sed "s|total|in $out|"
