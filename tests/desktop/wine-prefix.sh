#!/usr/bin/env bash
# Makes the Wine prefix that the scenarios under Wine copy: made afresh once per test run, without the
# Mono and Gecko installers, with a home of its own that each copy points elsewhere.
set -euo pipefail
prefix=$1
rm -rf "$prefix" "$prefix-home"
mkdir -p "$prefix-home"
export WINEPREFIX=$prefix HOME=$prefix-home WINEDLLOVERRIDES='mscoree,mshtml=' WINEDEBUG=-all
unset DISPLAY
wineboot --init >/dev/null 2>&1
wineserver --wait
test -f "$prefix/system.reg"
