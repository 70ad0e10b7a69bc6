#!/usr/bin/env bash
# Fails, naming file and line, for every #include (and schema import) under
# ROOT that runs against the layers: from platform/ into module/, or within
# module/ from one layer to a layer above it or beside it.
#
#   check_include_direction.sh ROOT
#
# A header belongs to the layer its path names (tessarin/model/fea/<layer>/),
# or, when generated from a schema, to the layer of module/<layer>/<name>.bond
# (<name>_types.h, <name>_services.h). Every other include (a folder's own
# private headers, the platform's, the system's) is not the module's and may
# be included from anywhere in it.
set -euo pipefail

root=${1:?usage: check_include_direction.sh ROOT}
cd "$root"

# The module's layers from the bottom up. A file may include its own layer
# and any layer of a lower rank; layers of one rank do not know each other.
declare -A rank=(
  [storage]=1
  [messages]=2
  [interface]=3
  [model]=4
  [results]=5
  [records]=6 [query]=6 [mesh]=6 [export]=6
  [service]=7
  [manager]=8
  [plugin]=9
)

# Schemas by name, with the layer they are in.
declare -A schema_layer=()
while IFS= read -r schema; do
  name=${schema##*/}
  layer=${schema#module/}
  schema_layer[${name%.bond}]=${layer%%/*}
done < <(find module -name '*.bond' 2>/dev/null)

# Sets `target` to the layer of an included path, or to nothing.
layer_of_include() {
  local path=$1 stem
  target=
  if [[ $path =~ ^tessarin/model/fea/([^/]+)/ ]]; then
    target=${BASH_REMATCH[1]}
    return
  fi
  stem=${path%.bond}
  stem=${stem%_types.h}
  stem=${stem%_services.h}
  if [[ $stem != "$path" ]]; then
    target=${schema_layer[$stem]:-}
  fi
}

failures=0
report() {
  echo "$1"
  failures=$((failures + 1))
}

while IFS=: read -r file line text; do
  [[ $text =~ ^[[:space:]]*(#[[:space:]]*include|import)[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]] || continue
  included=${BASH_REMATCH[2]}
  layer_of_include "$included"
  [[ -n $target ]] || continue

  if [[ $file == platform/* ]]; then
    report "$file:$line: the platform includes the module's $target layer ($included)"
    continue
  fi
  source=${file#module/}
  source=${source%%/*}
  if [[ -z ${rank[$source]:-} ]]; then
    report "$file:$line: $source is not a known layer of the module; give it a rank in ${BASH_SOURCE[0]##*/}"
  elif [[ $target != "$source" && ( -z ${rank[$target]:-} || ${rank[$target]} -ge ${rank[$source]} ) ]]; then
    report "$file:$line: $source includes $target ($included), which is not below it"
  fi
done < <(grep -rn -E '^[[:space:]]*(#[[:space:]]*include|import)' \
           --include='*.h' --include='*.cpp' --include='*.bond' module platform 2>/dev/null | sort)

if ((failures > 0)); then
  echo "$failures include(s) against the layers (platform <- storage <- messages <- interface <- areas <- service <- manager <- plugin)"
  exit 1
fi
