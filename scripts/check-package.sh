#!/usr/bin/env bash
# Checks a built package on this machine (as root, as in CI): lists it, runs
# lintian (errors fail), installs it with apt-get, runs the installed program
# and removes (purges) it again.
# Usage: scripts/check-package.sh path/to/veltrix-gaming-audio_*.deb
set -euo pipefail
deb="$(realpath "${1:?usage: check-package.sh <package.deb>}")"
package=veltrix-gaming-audio

if [[ "$(id -u)" != 0 ]]; then
  echo "check-package.sh installs the package: run it as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! command -v lintian >/dev/null; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends lintian
fi

dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
lintian --fail-on error --info "$deb"

# Never leave the package behind, whatever fails below.
trap 'apt-get purge -y -qq "$package" >/dev/null 2>&1 || true' EXIT
apt-get install -y -qq --no-install-recommends "$deb"
/usr/bin/veltrix-gaming-audio --version
apt-get purge -y -qq "$package"
if dpkg-query -W "$package" >/dev/null 2>&1; then
  echo "$package is still known to dpkg after its purge" >&2
  exit 1
fi
trap - EXIT
echo "package checked: $(basename "$deb")"
