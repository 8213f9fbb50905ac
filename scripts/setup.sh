#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then configures
# and builds incrementally. Usage: scripts/setup.sh <build-dir> [cmake args...]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:?usage: setup.sh <build-dir> [cmake args...]}"
shift

packages=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev qttools5-dev qttools5-dev-tools
  libqcustomplot-dev libhidapi-dev libudev-dev libxcb1-dev
  openssl dbus
  # the focus tests activate windows on a private X server
  xdotool
  # validating the installed desktop entry and metainfo; cpack's library scan
  desktop-file-utils appstream file
  # a real X server for the start-up benchmark (xvfb-run)
  xvfb
  # the formatting check of the sources
  clang-format
  weston qtwayland5
)

missing=()
for p in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)"
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  if [[ "$(id -u)" == 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Some packages are missing. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  configure=(cmake -S "$here" -B "$build_dir")
  # Ninja when nothing else is asked for (CMAKE_GENERATOR picks another);
  # ccache when it is there, so rebuilds in several trees share objects.
  [[ -n "${CMAKE_GENERATOR:-}" ]] || configure+=(-G Ninja)
  if command -v ccache >/dev/null; then
    configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  "${configure[@]}" "$@"
fi
cmake --build "$build_dir" --parallel "$(nproc)"
