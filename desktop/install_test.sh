#!/bin/sh
# install_test.sh BUILD DESKTOP_DIR: the desktop entry passes
# desktop-file-validate, and `cmake --install` into a fresh prefix places the
# programs, the entry and the icons where desktops look for them.
set -eu
build=$1
here=$2
desktop-file-validate "$here/orvanta.desktop"
prefix=$(mktemp -d /tmp/tavlin-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/tavlin bin/tavlin-tool bin/tavlin-report share/applications/orvanta.desktop \
            share/icons/hicolor/scalable/apps/orvanta.svg; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
for size in 16 24 32 48 64 128 256; do
  [ -e "$prefix/share/icons/hicolor/${size}x${size}/apps/orvanta.png" ] ||
    { echo "not installed: the ${size}x${size} icon"; exit 1; }
done
# The installed programs run; the program's version needs no display.
"$prefix/bin/tavlin-tool" --version
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tavlin" --version
echo "installed and valid"
