#!/usr/bin/env bash
# Installs what is missing, builds the product build and the sanitizer/fuzz build,
# and runs the whole test suite of both. Run from anywhere, as root on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

# Unit suites and fuzz targets under ASan/UBSan; X and wine tests run in the product build.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVELD_SANITIZE=ON -DVELD_FUZZ=ON -DKDRVRFS_WINDOWS=OFF \
  -DVELD_X11_TESTS=OFF -DKDRVRFS_WINE_TESTS=OFF >/dev/null
cmake --build build-san -j"$jobs"

status=0
ctest --test-dir build --output-on-failure -j"$jobs" || status=1
ctest --test-dir build-san --output-on-failure -j"$jobs" || status=1
exit $status
