#!/usr/bin/env bash
# Starts the emulator: ./run.sh [options] [game.nes], on the demo cartridge when none is named.
#
# Until there is a desktop window, it runs the cartridge for five seconds of frames on the headless
# platform and writes a picture of where it got to. The options are those of tovak-headless, without
# the cartridge and the picture: --mode pal, --filter ntsc, --press 60:start, --frames 600, ...
set -euo pipefail
source_dir=$(cd "$(dirname "$0")" && pwd)

"$source_dir/scripts/build" >&2

cartridge=
options=()
frames=(--frames 300)
while (($# > 0)); do
    case $1 in
        --*=*) set -- "${1%%=*}" "${1#*=}" "${@:2}" ;;
        --frames) frames=("$1" "${2:?$1 needs a value}") && shift 2 ;;
        --*) options+=("$1" "${2:?$1 needs a value}") && shift 2 ;;
        *) if [[ $cartridge ]]; then
               echo "Usage: $0 [options] [game.nes]" >&2
               exit 2
           fi
           cartridge=$1 && shift ;;
    esac
done
: "${cartridge:=$source_dir/build/release/demo.nes}"

picture_dir=$source_dir/build/pictures
mkdir -p "$picture_dir"
name=$(basename "${cartridge%.*}")
picture=$picture_dir/$name.ppm

"$source_dir/build/release/tovak-headless" "$cartridge" "${frames[@]}" "${options[@]}" --screenshot "$picture"
if command -v convert >/dev/null; then
    convert "$picture" "${picture%.ppm}.png" && rm "$picture"
    picture=${picture%.ppm}.png
fi
echo "There is no window yet: the picture of $cartridge after ${frames[1]} frames is in $picture"
