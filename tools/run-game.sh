#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program on our own data/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh"
cd "$root"
# Our own sound data (a tone per sound) into the data folder; the story-result
# track the cabinet keeps in /tmp is written there too.
"${BUILD_DIR:-$root/build}/tools/soundgen/soundgen" "${ARCADE_DATA_DIR:-data}" --outside
# Placeholder sprite pictures (each at its list's size, labelled with its id and
# name) into the data folder; pictures already there are kept.
"${BUILD_DIR:-$root/build}/tools/spritegen/spritegen" "${ARCADE_DATA_DIR:-data}"
# Our stages, cars, scenes and scripts (tools/content/README.md); files already made by
# the same generator are kept.
"${BUILD_DIR:-$root/build}/tools/content/contentgen" "${ARCADE_DATA_DIR:-data}"
# A first run: the operator's store (settings and bookkeeping) is made as the operator's tool
# makes it, so the program starts on a clean store root.
store=${ARCADE_STORE_ROOT:-/tmp/data}
if [ ! -d "$store" ]; then
    "${BUILD_DIR:-$root/build}/tools/opstore/opstore" --root "$store" init
fi
# The cabinet runs its own start-up script from the game's folder; ours does nothing.
export ARCADE_STARTUP=${ARCADE_STARTUP:-perl tools/prepend-zub.pl}
exec "${BUILD_DIR:-$root/build}/main/app/arcade" "$@"
