#!/bin/sh
# A match of bots only over real UDP on 127.0.0.1, played to its end: a host whose player is
# a bot and either two joining bot processes (MODE "processes") or two bots of its own
# process (MODE "in-process"). Every process must exit 0 and every device's summary of the
# match must be the same. Usage: bots_match.sh TAMO PORT WORKDIR MODE
tamo=$1 port=$2 dir=$3 mode=$4
# Builds in other folders of the same machine run this too: each takes a port of its own.
port=$((port + $(printf '%s' "$dir" | cksum | cut -d' ' -f1) % 500))
rm -rf "$dir" && mkdir -p "$dir"
export XDG_CONFIG_HOME="$dir/config"
# At most a minute of real time each; two short rooms take a fraction of it.
cap=3600

if [ "$mode" = in-process ]; then
  "$tamo" --headless --host --bot --bots 2 --rooms 2 --listen 127.0.0.1 --port "$port" --frames "$cap" \
    --profile host --seed 1 >"$dir/host.out" 2>&1
  status=$?
  echo "host (exit $status):"; grep '^tamo: ' "$dir/host.out"
  [ "$status" -eq 0 ] || exit 1
  # The host's own line and each bot's, without the bot's name.
  sed -n 's/^tamo: \(host-bot[0-9]*: \)\{0,1\}\(match .*\)$/\2/p' "$dir/host.out" >"$dir/summaries"
else
  "$tamo" --headless --host --bot --rooms 2 --listen 127.0.0.1 --port "$port" --frames "$cap" \
    --profile host --seed 1 >"$dir/host.out" 2>&1 &
  host=$!
  sleep 1
  "$tamo" --headless --connect "127.0.0.1:$port" --bot --frames "$cap" --profile bot1 --seed 2 \
    >"$dir/bot1.out" 2>&1 &
  bot1=$!
  "$tamo" --headless --connect "127.0.0.1:$port" --bot --frames "$cap" --profile bot2 --seed 3 \
    >"$dir/bot2.out" 2>&1
  bot2_status=$?
  wait "$bot1"; bot1_status=$?
  wait "$host"; host_status=$?
  for who in host bot1 bot2; do
    eval "echo \"$who (exit \$${who}_status):\""; grep '^tamo: ' "$dir/$who.out"
  done
  [ "$host_status" -eq 0 ] && [ "$bot1_status" -eq 0 ] && [ "$bot2_status" -eq 0 ] || exit 1
  cat "$dir/host.out" "$dir/bot1.out" "$dir/bot2.out" | sed -n 's/^tamo: \(match .*\)$/\1/p' >"$dir/summaries"
fi

[ "$(wc -l <"$dir/summaries")" -eq 3 ] || { echo "expected three summaries"; exit 1; }
[ "$(sort -u "$dir/summaries" | wc -l)" -eq 1 ] || { echo "the summaries differ"; exit 1; }
grep -q '^match VICTORY, room 2, kills \([^ ]* [0-9]* \)\{2\}[^ ]* [0-9]*$' "$dir/summaries" ||
  { echo "not a victory in room 2 with three players' kills"; exit 1; }
echo "bots-match ($mode): every device agrees: $(head -1 "$dir/summaries")"
