#!/usr/bin/env bash
# Fails on an include from a layer to a layer above it, naming the file and line. It reads
# the quoted and the angle includes of src/ and of the schema library tools/mkdb, "../"
# paths too. The build refuses most such includes by itself (cmake/Layers.cmake); this
# check also finds the ones the compiler cannot tell and runs before any build.
# Usage: check-layers.sh [ROOT] (the tree that holds src/ and tools/; default: this one)
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:+$1/}
# From the bottom up; a folder includes only its own layer and those below. The schema
# library (mkdb) knows only the platform, and data and every layer above may use it.
layers=(platform mkdb data forms masterdata documents reports admin app)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
# The platform's own folders are included without the platform/ prefix.
for d in "${base}"src/platform/*/; do [ -d "$d" ] && rank[$(basename "$d")]=0; done

# A path from the root as it would be included: src/ and tools/ dropped, and src/platform/
# too, so that its first folder names its layer.
included() {
    local path=$1
    path=${path#src/platform/}
    path=${path#src/}
    echo "${path#tools/}"
}

status=0
while IFS=: read -r file line text; do
    inc=${text#*[\"<]}
    inc=${inc%%[\">]*}
    if [[ $inc == ../* || $inc == ./* ]]; then
        inc=$(included "$(realpath -m --relative-to="${base:-.}" "$(dirname "$file")/$inc")")
    fi
    from=${file#"$base"}
    from=${from#src/}
    from=${from#tools/}
    from=${from%%/*}
    to=${inc%%/*}
    if [[ ! -v rank[$from] ]]; then
        echo "$file:$line: the folder $from is in no layer" >&2
        status=1
    elif [[ $inc == */* && -v rank[$to] ]] && ((rank[$to] > rank[$from])); then
        echo "$file:$line: $from includes $inc from a layer above it" >&2
        status=1
    fi
done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' \
    "${base}src" "${base}tools/mkdb")
exit $status
