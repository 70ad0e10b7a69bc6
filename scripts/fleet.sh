#!/usr/bin/env bash
# A fleet of fea-servers on this machine, each with its own projects folder and
# port on 127.0.0.1, and HAProxy in front of them (deploy/haproxy.cfg).
#
#   scripts/fleet.sh start N [DIR]      start N nodes and the proxy; prints their URLs
#   scripts/fleet.sh stop [DIR]         stop the proxy and every node
#   scripts/fleet.sh add [DIR]          start one more node, reload the proxy with it and
#                                       move the projects it now owns onto it
#                                       (feactl fleet-rebalance)
#   scripts/fleet.sh restart-node K [DIR]   start node K again, on its old port
#
# DIR (default ./fleet) holds node1/, node2/, ... (projects/, server.log, port,
# pid), the proxy's nodes file and pid, and `urls`: "proxy URL" and one
# "nodeK URL" line per node. The proxy listens on 127.0.0.1:$FEA_FLEET_PORT
# (default 8640; 0 picks a free port). The nodes take FEA_SERVER_TOKEN from the
# environment like any fea-server, and feactl likewise; FEA_SERVER_BIN and
# FEACTL_BIN name other executables than build/bin/fea-server and
# build/bin/feactl.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
server_bin="${FEA_SERVER_BIN:-$root/build/bin/fea-server}"
feactl_bin="${FEACTL_BIN:-$root/build/bin/feactl}"
config="$root/deploy/haproxy.cfg"

die() { echo "fleet.sh: $*" >&2; exit 1; }

node_count() { local n=0; while [ -d "$dir/node$((n + 1))" ]; do n=$((n + 1)); done; echo "$n"; }

# Starts node K on port $2 (0: a free one) and waits for its listening line.
start_node() {
  local k=$1 port=$2 node="$dir/node$1"
  mkdir -p "$node/projects"
  : > "$node/stdout"
  "$server_bin" --listen 127.0.0.1 --port "$port" --projects "$node/projects" --node-name "node$k" \
    --log-file "$node/server.log" > "$node/stdout" 2> "$node/stderr" < /dev/null &
  echo $! > "$node/pid"
  local line="" tries=0
  until line=$(grep -m1 "^fea-server listening on " "$node/stdout"); do
    kill -0 "$(cat "$node/pid")" 2> /dev/null || die "node$k did not start: $(tail -n 3 "$node/stderr")"
    tries=$((tries + 1))
    [ $tries -lt 200 ] || die "node$k did not start within 20 s"
    sleep 0.1
  done
  line="${line#fea-server listening on http://127.0.0.1:}"
  echo "${line%% *}" > "$node/port"
}

write_nodes_file() {
  local n k id
  n=$(node_count)
  id=$(cat "$dir/fleet-id")
  {
    echo "backend projects from ring"
    for k in $(seq 1 "$n"); do echo "    server node$k abns@$id-node$k id $k"; done
    echo "backend any_node from spread"
    for k in $(seq 1 "$n"); do echo "    server node$k 127.0.0.1:$(cat "$dir/node$k/port")"; done
    for k in $(seq 1 "$n"); do
      echo "listen node$k from checked"
      echo "    bind abns@$id-node$k"
      echo "    server node$k 127.0.0.1:$(cat "$dir/node$k/port")"
    done
  } > "$dir/nodes.cfg"
  {
    echo "proxy http://127.0.0.1:$(cat "$dir/proxy-port")"
    for k in $(seq 1 "$n"); do echo "node$k http://127.0.0.1:$(cat "$dir/node$k/port")"; done
  } > "$dir/urls"
}

# Starts the proxy, or with an old pid a new one that takes over from it: the
# old one finishes the requests it holds and exits.
run_proxy() {
  local takeover=()
  [ -s "$dir/haproxy.pid" ] && takeover=(-sf $(cat "$dir/haproxy.pid"))
  FEA_FLEET_BIND="127.0.0.1:$(cat "$dir/proxy-port")" \
    haproxy -D -p "$dir/haproxy.pid" -f "$config" -f "$dir/nodes.cfg" "${takeover[@]}" \
    > /dev/null 2> "$dir/haproxy.err" < /dev/null
}

start_proxy() {
  local port=${FEA_FLEET_PORT:-8640} attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    local chosen=$port
    [ "$port" -ne 0 ] || chosen=$((20000 + RANDOM % 40000))
    echo "$chosen" > "$dir/proxy-port"
    write_nodes_file
    run_proxy && return 0
    [ "$port" -eq 0 ] || break
  done
  die "haproxy did not start: $(tail -n 3 "$dir/haproxy.err")"
}

stop_pid_file() {
  local file=$1 pid tries=0
  [ -s "$file" ] || return 0
  pid=$(cat "$file")
  if kill -TERM "$pid" 2> /dev/null; then
    while kill -0 "$pid" 2> /dev/null && [ $tries -lt 200 ]; do sleep 0.1; tries=$((tries + 1)); done
    kill -0 "$pid" 2> /dev/null && kill -KILL "$pid"
  fi
  rm -f "$file"
}

command -v haproxy > /dev/null || die "haproxy is not installed (scripts/install-deps.sh installs it)"
[ $# -ge 1 ] || die "usage: fleet.sh start N [DIR] | stop [DIR] | add [DIR] | restart-node K [DIR]"
case "$1" in
  start)
    [ $# -ge 2 ] && [[ "$2" =~ ^[1-9][0-9]*$ ]] || die "start needs a number of nodes"
    dir="$(mkdir -p "${3:-fleet}" && cd "${3:-fleet}" && pwd)"
    [ ! -e "$dir/node1" ] || die "$dir already holds a fleet; stop it and remove it first"
    [ -x "$server_bin" ] || die "no fea-server at $server_bin (build first)"
    echo "fea-$$-$RANDOM" > "$dir/fleet-id"
    for k in $(seq 1 "$2"); do start_node "$k" 0; done
    start_proxy
    cat "$dir/urls"
    ;;
  stop)
    dir="${2:-fleet}"
    [ -d "$dir" ] || die "no fleet in $dir"
    stop_pid_file "$dir/haproxy.pid"
    for k in $(seq 1 "$(node_count)"); do stop_pid_file "$dir/node$k/pid"; done
    ;;
  add)
    dir="${2:-fleet}"
    [ -s "$dir/haproxy.pid" ] || die "no running fleet in $dir"
    k=$(( $(node_count) + 1 ))
    start_node "$k" 0
    write_nodes_file
    old=$(cat "$dir/haproxy.pid")
    run_proxy || die "haproxy did not take the new node: $(tail -n 3 "$dir/haproxy.err")"
    # Until the old proxy has gone, a request may still meet the old ring.
    for _ in $(seq 100); do kill -0 "$old" 2> /dev/null || break; sleep 0.1; done
    cat "$dir/urls"
    # Until they are moved, a project that now hashes to the new node would
    # open there as a new, empty project.
    "$feactl_bin" fleet-rebalance "$(awk '/^proxy/ {print $2}' "$dir/urls")" \
      $(awk '/^node/ {print $2}' "$dir/urls") ||
      die "not every project was moved to node$k; their old copies stay where they were (run feactl fleet-rebalance again)"
    ;;
  restart-node)
    [ $# -ge 2 ] && [[ "$2" =~ ^[1-9][0-9]*$ ]] || die "restart-node needs a node number"
    dir="${3:-fleet}"
    [ -s "$dir/node$2/port" ] || die "no node$2 in $dir"
    ! kill -0 "$(cat "$dir/node$2/pid")" 2> /dev/null || die "node$2 is still running"
    start_node "$2" "$(cat "$dir/node$2/port")"
    ;;
  *)
    die "unknown command $1"
    ;;
esac
