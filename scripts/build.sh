#!/usr/bin/env bash
# build.sh [BUILD_DIR] [extra cmake options...]: configures (once) and builds with Ninja.
# DEVICEFW_BUILD_TARGETS="a b" builds only those targets; DEVICEFW_JOBS=N limits the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
export CCACHE_BASEDIR="$root"
# Paths under the root are hashed relative to it and the build folder is not hashed, so a clone
# in another folder (CI, a second work tree) reuses what this one compiled.
export CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/devicefw-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# The test programs' precompiled headers can be cached only with these.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "$@"
elif [ $# -gt 0 ]; then
  cmake -S "$root" -B "$dir" "$@" >/dev/null  # options given again take effect in a configured folder
fi
jobs=${DEVICEFW_JOBS:-$(nproc 2>/dev/null || echo 2)}
targets=()
if [ -n "${DEVICEFW_BUILD_TARGETS:-}" ]; then
  read -r -a names <<<"$DEVICEFW_BUILD_TARGETS"
  targets=(--target "${names[@]}")
fi
cmake --build "$dir" -j "$jobs" "${targets[@]}"
