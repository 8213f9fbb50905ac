#!/usr/bin/env bash
# Builds the Debian package: a Release build with CMake's default generator
# (Unix Makefiles, as Debian's packaging tools use), installed under /usr,
# packed by cpack with dependencies from dpkg-shlibdeps.
# Usage: scripts/package.sh [build-dir]   (build-deb/ by default)
# Prints the path of the .deb as its last line.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build-deb}"

CMAKE_GENERATOR="Unix Makefiles" "$here/scripts/setup.sh" "$build_dir" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVELTRIX_BUILD_TESTS=OFF -DVELTRIX_BUILD_BENCH=OFF >&2
cd "$build_dir"
rm -f ./*.deb
cpack -G DEB >&2
ls "$build_dir"/*.deb
