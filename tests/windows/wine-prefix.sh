#!/usr/bin/env bash
# start: makes sure the Windows artefacts are there, makes the Wine prefix on the first run and starts the
# Wine server that the Windows tests share. stop: stops that server.
# usage: wine-prefix.sh start|stop WINE64 WINESERVER PREFIX [ARTEFACT...]
set -euo pipefail

action=$1 wine64=$2 wineserver=$3 prefix=$4
shift 4

export WINEPREFIX=$prefix WINEDEBUG=-all
# No Mono or Gecko installers (they would wait for a click), no desktop menu entries.
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
unset DISPLAY

case $action in
    start)
        for artefact in "$@"; do
            if [[ ! -e $artefact ]]; then
                echo "$artefact is missing: build the Windows bundle first with tools/build-windows.sh" >&2
                exit 1
            fi
        done
        mkdir -p "$prefix"
        # Started apart from this script's output, which ctest reads to its end: a server that inherited it
        # would hold the test open. It ends by itself a minute after its last client. (It refuses to start
        # when the prefix has a server already, which is as good.)
        "$wineserver" -p60 </dev/null >/dev/null 2>&1 || true
        if ! "$wine64" wineboot --init </dev/null >"$prefix/wineboot.log" 2>&1; then
            cat "$prefix/wineboot.log" >&2
            exit 1
        fi
        # The tests name Linux files through the drive that Wine maps to the root.
        if [[ $(readlink "$prefix/dosdevices/z:") != / ]]; then
            echo "the Wine prefix $prefix does not map Z: to /" >&2
            exit 1
        fi
        ;;
    stop)
        "$wineserver" -k 2>/dev/null || true
        ;;
    *)
        echo "usage: $0 start|stop WINE64 WINESERVER PREFIX [ARTEFACT...]" >&2
        exit 2
        ;;
esac
