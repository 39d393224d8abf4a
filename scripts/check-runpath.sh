#!/usr/bin/env bash
# Fails when a program, library or plug-in under the given folder (default
# build/bin) searches anywhere but its own folder: its RUNPATH must be exactly
# $ORIGIN, with no build folder, no empty entry (read as the current folder)
# and no old-style RPATH.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build/bin}

bad=0
checked=0
while IFS= read -r -d '' file; do
    head -c 4 "$file" | grep -q $'\x7fELF' || continue
    checked=$((checked + 1))
    dynamic=$(readelf -d "$file")
    if grep -q '(RPATH)' <<<"$dynamic"; then
        echo "$file: has an RPATH entry" >&2
        bad=1
    fi
    runpath=$(sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p' <<<"$dynamic")
    if [ "$runpath" != '$ORIGIN' ]; then
        echo "$file: RUNPATH is [$runpath], not [\$ORIGIN]" >&2
        bad=1
    fi
done < <(find "$folder" -type f -print0)

if [ "$checked" -eq 0 ]; then
    echo "no ELF files under $folder" >&2
    exit 1
fi
[ "$bad" -eq 0 ] && echo "RUNPATH \$ORIGIN only: $checked files"
exit "$bad"
