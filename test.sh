#!/usr/bin/env bash
# Builds and runs all tests, with AddressSanitizer and UBSan, then each fuzz target briefly. Arguments go
# to ctest, and leave the fuzz targets out: ./test.sh -R Mmc3
# The desktop scenarios drive tovak, and tovak.exe (cross-compiled first) under Wine.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps build test wine
scripts/build windows
cmake --preset test -DTOVAK_WINDOWS_PROGRAM="$PWD/build/windows/package/Tovak/tovak.exe" \
    --log-level=WARNING >/dev/null
cmake --build --preset test
ctest --preset test -j "$(nproc)" "$@"
(($# > 0)) || scripts/fuzz --brief
