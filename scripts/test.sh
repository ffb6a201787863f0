#!/bin/sh
# Builds the program and runs every test (installing what they need on Debian 12).
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh g++ cmake ninja-build qt6-base-dev qt6-multimedia-dev \
    fonts-arphic-uming fonts-dejavu-core \
    dpkg-dev lintian desktop-file-utils xvfb xauth xdotool
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
cmake --build build/test
cd build/test
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300
