#!/usr/bin/env bash
# Sets everything up and starts the program on its simulated device.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$here/build/demo/veltrix-gaming-audio-demo" "$@"
