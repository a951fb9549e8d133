#!/bin/sh
# A host and a client as two tamo processes on 127.0.0.1: the client must join the host's
# match and see both players. Usage: host_and_join.sh TAMO PORT WORKDIR
tamo=$1 port=$2 dir=$3
# Builds in other folders of the same machine run this too: each takes a port of its own.
port=$((port + $(printf '%s' "$dir" | cksum | cut -d' ' -f1) % 500))
mkdir -p "$dir"
export XDG_CONFIG_HOME="$dir/config"

# 0.025 s steps in real time: the host runs 10 s, the client 6 s of them (generous: a loaded
# machine starting two sanitizer builds can take seconds before the first frame).
"$tamo" --headless --host --listen 127.0.0.1 --port "$port" --frames 400 --step 0.025 \
  --profile host --seed 1 >"$dir/host.out" 2>&1 &
host=$!
sleep 1
"$tamo" --headless --connect "127.0.0.1:$port" --frames 240 --step 0.025 \
  --profile client --seed 2 >"$dir/client.out" 2>&1
client_status=$?
wait "$host"
host_status=$?

echo "host (exit $host_status):"; grep '^tamo: ' "$dir/host.out"
echo "client (exit $client_status):"; grep '^tamo: ' "$dir/client.out"
[ "$host_status" -eq 0 ] && [ "$client_status" -eq 0 ] || exit 1
grep -q "exit 0, host on port $port, " "$dir/host.out" || exit 1
grep -q "exit 0, client joined 127\.0\.0\.1:$port, 2 players\$" "$dir/client.out" || exit 1
echo "host-and-join: the client joined"
