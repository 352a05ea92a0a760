#!/usr/bin/env bash
# Builds Lumivex and runs the test suite in five variants: a release build with every test; an
# AddressSanitizer + UndefinedBehaviorSanitizer build with every test; a ThreadSanitizer build
# with the tests of the library's threads (the programs add no threads of their own, and their
# slow end-to-end runs are covered by the other two, except the fern's and the script tests',
# which exercise the script's hand-over, and the tools' tests, whose recorder has threads of its
# own); bounded runs of the fuzzers (libFuzzer, with clang): the drawing API from its seed
# corpus, then the script parser, then the PNG reader; and the web build (scripts/web.sh build)
# with the tests labelled "web": every program in headless Chromium beside its native run.
# LUMIVEX_TEST_VARIANTS picks a subset ("release asan tsan fuzz web" by default);
# LUMIVEX_FUZZ_SECONDS sets the drawing API's fuzzing time (the parser and the PNG reader get a
# quarter of it each). Every variant builds with warnings as errors. scripts/busy_suite.sh runs
# the release suite again and again on busy cores.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
variants=${LUMIVEX_TEST_VARIANTS:-release asan tsan fuzz web}
jobs=$(nproc)

# The web site builds from the start, in the background at the lowest priority: much of it runs
# one process at a time (configuring and building the web libraries), and the other variants
# leave a core idle now and then (each fuzzer runs on one), so it costs little time of its own.
# It gets a process group of its own (job control, on just for the start), so it stops with this
# script, but stays in this session: a new session would be a scheduling group of its own (the
# kernel's autogroups), which would get half the machine whatever its priority.
web_pid=
if [[ " $variants " == *" web "* ]]; then
  mkdir -p build-web
  set -m
  nice -n 19 scripts/web.sh build >build-web/build.log 2>&1 &
  web_pid=$!
  set +m
  trap 'kill -- "-$web_pid" 2>/dev/null || true' EXIT
fi
# Sanitizer builds: light optimisation and line tables keep them quick to build and reports
# readable; assertions stay on.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
                 -DLUMIVEX_BUILD_BENCH=OFF)

configure() {  # configure DIR [cmake options...]: warnings are errors in every variant
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DLUMIVEX_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
}

for variant in $variants; do
  echo "== $variant" >&2
  start=$(date +%s)
  case $variant in
    release)
      # The Release build users get, without the benchmarks (scripts/bench.sh builds those).
      configure build -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_BUILD_BENCH=OFF
      cmake --build build -j "$jobs"
      ctest --test-dir build --output-on-failure -j "$jobs" -LE web
      ;;
    web)
      if ! wait "$web_pid"; then
        cat build-web/build.log
        echo "the web site did not build" >&2
        exit 1
      fi
      tail -n 1 build-web/build.log
      configure build -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_BUILD_BENCH=OFF
      cmake --build build -j "$jobs"
      ctest --test-dir build --output-on-failure -j "$jobs" -L web
      ;;
    asan)
      configure build-asan "${sanitizer_flags[@]}" -DLUMIVEX_SANITIZE=address
      cmake --build build-asan -j "$jobs"
      ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE web
      ;;
    tsan)
      configure build-tsan "${sanitizer_flags[@]}" -DLUMIVEX_SANITIZE=thread
      tests=(unit_tests unit_small_screen_tests unit_mouse_tests stress_tests window_system_tests
             raster_tests fern_tests script_tests tooling_tests tooling_program_tests)
      # grep reads all of ninja's output: with -q it could stop early and, under pipefail, fail ninja.
      if ninja -C build-tsan -t targets all | grep '^sdl_window_tests:' >/dev/null; then
        tests+=(sdl_window_tests)
      fi
      cmake --build build-tsan -j "$jobs" --target "${tests[@]}"
      pattern=$(IFS='|'; echo "^(${tests[*]})\$")
      ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R "$pattern"
      ;;
    fuzz)
      CXX=clang++ configure build-fuzz "${sanitizer_flags[@]}" -DLUMIVEX_FUZZ=ON \
        -DLUMIVEX_SANITIZE=address -DLUMIVEX_BUILD_TESTS=OFF
      cmake --build build-fuzz -j "$jobs" --target api_fuzzer script_fuzzer png_fuzzer
      # No crash, no leak, no unit slower than a second (runaway rasterising) in the time given:
      # the drawing API from its seed corpus, then the script parser from the demo scripts, then
      # the PNG reader from its corpus of real and broken files. A failure prints the whole log;
      # the input that caused it is kept in build-fuzz/.
      fuzz() {  # fuzz NAME SECONDS SEEDS
        local corpus log=build-fuzz/$1.log
        corpus=$(mktemp -d)
        if LUMIVEX_BACKEND=headless "build-fuzz/bin/$1" -max_total_time="$2" -timeout=1 \
          -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix=build-fuzz/ "$corpus" "$3" \
          >"$log" 2>&1; then
          tail -n 12 "$log"
          rm -rf "$corpus"
        else
          cat "$log"
          rm -rf "$corpus"
          return 1
        fi
      }
      seconds=${LUMIVEX_FUZZ_SECONDS:-60}
      fuzz api_fuzzer "$seconds" fuzz/corpus
      fuzz script_fuzzer "$((seconds / 4 + 1))" scripts/demos
      fuzz png_fuzzer "$((seconds / 4 + 1))" fuzz/png_corpus
      ;;
    *)
      echo "unknown test variant: $variant" >&2
      exit 2
      ;;
  esac
  echo "== $variant done in $(($(date +%s) - start)) s" >&2
done
