#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the tools on the shipped samples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
build/tools/veldchk examples/sample.veld
# A sample KDRV ROM image built from examples/rfs/sample.prj, and its free-space report.
(cd examples/rfs && ../../build/kdrvrfs/rfstool build sample.prj && ../../build/kdrvrfs/rfstool free sample.prj)
