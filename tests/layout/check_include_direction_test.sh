#!/usr/bin/env bash
# The include check on a small tree that breaks each rule once, beside
# includes that are allowed: it must fail and name exactly the wrong lines.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if output=$("$here/check_include_direction.sh" "$here/fixture"); then
  echo "the check passed a tree with includes against the layers:"
  echo "$output"
  exit 1
fi

expected=$(cat <<'TEXT'
module/extras/unranked.h:1: extras is not a known layer of the module; give it a rank in check_include_direction.sh
module/mesh/src/sideways.cpp:3: mesh includes export (tessarin/model/fea/export/export_jobdeck.h), which is not below it
module/messages/model_fea.bond:2: messages includes interface (project_service.bond), which is not below it
module/service/src/mixed.cpp:2: service includes plugin (tessarin/model/fea/plugin/project_manager_plugin.h), which is not below it
module/storage/src/upward.cpp:2: storage includes service (tessarin/model/fea/service/project_service_impl.h), which is not below it
module/storage/src/upward.cpp:3: storage includes messages (model_fea_types.h), which is not below it
platform/rpc/src/hosting.cpp:2: the platform includes the module's interface layer (project_service_services.h)
platform/rpc/src/hosting.cpp:3: the platform includes the module's service layer (tessarin/model/fea/service/project_service_impl.h)
TEXT
)
diff <(echo "$expected") <(echo "$output" | grep -v '^[0-9]* include(s) against')
