#!/usr/bin/env bash
# Fails on an include from a folder of src/ to a folder in a layer above it, naming
# the file and line. The layers from the bottom up; a folder includes only its own
# layer and those below. Usage: check-layers.sh [SRC_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
src=${1:-src}
layers=(platform data forms masterdata documents reports admin app)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
# The platform's own folders are included without the platform/ prefix.
for d in "$src"/platform/*/; do [ -d "$d" ] && rank[$(basename "$d")]=0; done
# The schema library is linked by admin, for the restore.
rank[mkdb]=${rank[admin]}

status=0
while IFS=: read -r file line text; do
    inc=${text#*\"}
    inc=${inc%%\"*}
    [[ $inc == ../* ]] && inc=$(realpath -m --relative-to="$src" "$(dirname "$file")/$inc")
    from=${file#"$src"/}
    from=${from%%/*}
    to=${inc%%/*}
    if [[ ! -v rank[$from] ]]; then
        echo "$file:$line: the folder $from is in no layer" >&2
        status=1
    elif [[ $inc == */* && -v rank[$to] ]] && ((rank[$to] > rank[$from])); then
        echo "$file:$line: $from includes $inc from a layer above it" >&2
        status=1
    fi
done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src")
exit $status
