#!/usr/bin/env bash
# Sets up, builds and starts the simulator window. Arguments go to devicefw (see devicefw --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/host/devicefw" "$@"
