#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the ASan+UBSan build.
# Long runs (million-case sweeps, long fuzzing) carry the CTest label "long" or read DEVICEFW_LONG=1;
# they run with --long. Pure number sweeps (test names containing "Oracle", label noasan) run only in the
# normal build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
long=0
[ "${1:-}" = "--long" ] && long=1
"$root/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
filter=(-LE long)
if [ $long -eq 1 ]; then filter=(); export DEVICEFW_LONG=1; fi

"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && SDL_VIDEODRIVER=dummy ctest --output-on-failure -j "$jobs" "${filter[@]}")

# Test discovery runs the programs at build time, so the leak settings hold for the build too.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
# The sanitizer builds run each test program as a few shards rather than a process per test.
shards=(-DDEVICEFW_TEST_SHARDS=4)
"$root/scripts/build.sh" "$root/build-asan" -DDEVICEFW_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug "${shards[@]}"
(cd "$root/build-asan" && SDL_VIDEODRIVER=dummy ASAN_OPTIONS="detect_leaks=1:suppressions=$root/scripts/asan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 GTEST_FILTER='-*Oracle*' \
  ctest --output-on-failure -j "$jobs" -LE 'long|noasan')
# The programs whose threads matter (test suites marked THREADED, and what they run) once more
# under ThreadSanitizer; only those are built there.
DEVICEFW_BUILD_TARGETS="threaded_tests" "$root/scripts/build.sh" "$root/build-tsan" -DDEVICEFW_SANITIZE=thread "${shards[@]}"
(cd "$root/build-tsan" && SDL_VIDEODRIVER=dummy TSAN_OPTIONS=halt_on_error=1 \
  ctest --output-on-failure -j "$jobs" -L threaded -LE long)
echo "test.sh: all tests passed"
