#!/usr/bin/env bash
# Sets up, builds and starts the simulator window. Arguments go to devicefw (see devicefw --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
DEVICEFW_BUILD_TARGETS=devicefw "$root/scripts/build.sh" "$root/build"  # the program only, not the tests
exec "$root/build/host/devicefw" "$@"
