#!/usr/bin/env bash
# Sets up, builds and runs every test. Every test program is built and run under ASan+UBSan; the
# programs whose threads matter once more under ThreadSanitizer; the normal build builds and runs
# only the pure number sweeps (test names containing "Oracle" in numbers_tests, and the CTest label
# noasan), which are too slow under the sanitizers.
# Long runs (million-case sweeps, long fuzzing) carry the CTest label "long" or read DEVICEFW_LONG=1;
# they run with --long, which also builds and runs every program in the normal build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
long=0
[ "${1:-}" = "--long" ] && long=1
"$root/scripts/setup.sh"
jobs=${DEVICEFW_JOBS:-$(nproc 2>/dev/null || echo 2)}
skip='long|noasan'
if [ $long -eq 1 ]; then skip='noasan'; export DEVICEFW_LONG=1; fi
# Line tables are all that the sanitizer reports need; full debug info costs compile and link time.
lines=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

if [ $long -eq 1 ]; then
  "$root/scripts/build.sh" "$root/build"
  (cd "$root/build" && SDL_VIDEODRIVER=dummy ctest --output-on-failure -j "$jobs")
else
  DEVICEFW_BUILD_TARGETS="numbers_tests" "$root/scripts/build.sh" "$root/build"
  (cd "$root/build" && ctest --output-on-failure -j "$jobs" -L noasan -LE long)
  (cd "$root/build" && ctest --output-on-failure -j "$jobs" -R 'Oracle' -LE "$skip")
fi

# Test discovery runs the programs at build time, so the leak settings hold for the build too.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
# The sanitizer builds run each test program as a few shards rather than a process per test.
shards=(-DDEVICEFW_TEST_SHARDS=4)
"$root/scripts/build.sh" "$root/build-asan" -DDEVICEFW_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug "${lines[@]}" "${shards[@]}"
(cd "$root/build-asan" && SDL_VIDEODRIVER=dummy ASAN_OPTIONS="detect_leaks=1:suppressions=$root/scripts/asan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j "$jobs" -LE "$skip")
# The programs whose threads matter (test suites marked THREADED, and what they run) once more
# under ThreadSanitizer; only those are built there.
# Optimised a little: ThreadSanitizer slows unoptimised code most.
DEVICEFW_BUILD_TARGETS="threaded_tests" "$root/scripts/build.sh" "$root/build-tsan" -DDEVICEFW_SANITIZE=thread \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "${shards[@]}"
(cd "$root/build-tsan" && SDL_VIDEODRIVER=dummy TSAN_OPTIONS="halt_on_error=1:suppressions=$root/scripts/tsan.supp" \
  ctest --output-on-failure -j "$jobs" -L threaded -LE long)
echo "test.sh: all tests passed"
