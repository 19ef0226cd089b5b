#!/usr/bin/env bash
# Starts the emulator: ./run.sh [options] [game.nes], on the demo cartridge when none is named. The
# options are tovak's own: ./run.sh --help lists them.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")" && pwd)

"$source_dir/scripts/build" >&2

# Whether the arguments name a cartridge: every option but help takes a value, in the next argument
# unless it is joined to it.
names_cartridge() {
    while (($# > 0)); do
        case $1 in
            --) (($# > 1)) && return 0; return 1 ;;
            --*=*) shift ;;
            --h | --he | --hel | --help | -h | -\?) return 1 ;;
            --*) shift 2 || return 1 ;;
            -?) shift 2 || return 1 ;;
            -*) shift ;;
            *) return 0 ;;
        esac
    done
    return 1
}

asks_for_help() {
    local argument
    for argument in "$@"; do
        case $argument in -h | -\? | --h | --he | --hel | --help) return 0 ;; esac
    done
    return 1
}

# The emulator itself says so when there is no display, after it has looked over the options.
arguments=("$@")
names_cartridge "$@" || arguments+=("$source_dir/build/release/demo.nes")
asks_for_help "$@" && exec "$source_dir/build/release/tovak" "${arguments[@]}"

# Without a sound device SDL cannot open the sound, so the emulator plays silently through SDL's dummy
# driver instead.
has_sound_device() {
    local runtime=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}
    [[ -S $runtime/pulse/native || -S $runtime/pipewire-0 || -n ${PULSE_SERVER:-} ]] && return 0
    compgen -G "/dev/snd/pcmC*p" >/dev/null && return 0
    [[ -c /dev/dsp ]]
}
if [[ -z ${SDL_AUDIODRIVER:-} ]] && ! has_sound_device; then
    echo "No sound device was found: playing without sound (SDL_AUDIODRIVER=dummy)." >&2
    export SDL_AUDIODRIVER=dummy
fi

exec "$source_dir/build/release/tovak" "${arguments[@]}"
