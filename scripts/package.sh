#!/usr/bin/env bash
# Builds the Debian package kelmora_<version>_amd64.deb into build-package/:
# the program and kelmora-admin built for /usr with Debian's own compiler
# flags (hardened), stripped, with the report files, the desktop entry, the
# icons and the manual pages; no test or benchmark. Its dependencies are
# the libraries dpkg-shlibdeps finds in the binaries and what they load at
# run time (packaging/packaging.cmake). Then lintian checks it, when it is
# installed (scripts/install-packages.sh --tests). Prints the package's path
# last.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

folder=build-package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DKELMORA_BENCHMARKS=OFF -DKELMORA_PACKAGE_DOCS=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$folder"
rm -f "$folder"/kelmora_*.deb
(cd "$folder" && cpack -G DEB >/dev/null)
package=$(ls "$folder"/kelmora_*_amd64.deb)

if command -v lintian >/dev/null; then
  # lintian exits 1 on an error, and only then.
  lintian --fail-on error "$package" >&2
else
  echo "package: lintian is not installed (bash scripts/install-packages.sh --tests); the package is not checked." >&2
fi
echo "$package"
