#!/bin/sh
# The soak: `selvarine serve` and four `join` clients of a level over UDP on loopback, every one
# dropping 5 % of the datagrams it receives, for SECONDS (default 600). It fails when a process
# fails, when a client is not connected at the end, or when a client's largest correction (how
# far one delivery moved a copy it showed) reaches BOUND cm (default 300). It prints each
# process's peak resident memory (VmHWM) after one minute and just before the end.
#
#     bench/soak.sh HOST-BINARY LEVEL [SECONDS]
set -eu
host=$1
level=$2
seconds=${3:-600}
bound=${BOUND:-300}
clients=4
work=$(mktemp -d)
trap 'kill $pids 2>/dev/null || true; rm -rf "$work"' EXIT
pids=""

"$host" serve "$level" --port 0 --seconds $((seconds + 15)) --loss 0.05 >"$work/server.out" 2>&1 &
server=$!
pids=$server
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/.*serving on port \([0-9]*\).*/\1/p' "$work/server.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "soak: the server did not start"; cat "$work/server.out"; exit 1; }
for i in $(seq 1 $clients); do
  "$host" join "127.0.0.1:$port" "$level" --seconds "$seconds" --loss 0.05 >"$work/client$i.out" 2>&1 &
  pids="$pids $!"
done
echo "soak: a server on port $port and $clients clients for $seconds s, 5 % loss"

peak() { sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status" 2>/dev/null || echo "?"; }
report() {
  line="soak: peak RSS at $1:"
  for pid in $pids; do line="$line $(peak "$pid") kB"; done
  echo "$line (server, then clients)"
}
first=60
[ "$seconds" -lt 70 ] && first=$((seconds / 2))
sleep "$first"
report "${first} s"
sleep $((seconds - first - 3))
report "$((seconds - 3)) s"

status=0
for pid in $pids; do
  [ "$pid" = "$server" ] && continue
  wait "$pid" || { echo "soak: client $pid failed"; status=1; }
done
wait "$server" || { echo "soak: the server failed"; status=1; }
pids=""
for i in $(seq 1 $clients); do
  last=$(grep '^t=' "$work/client$i.out" | tail -n 1)
  case "$last" in
    *"net client connected"*) ;;
    *) echo "soak: client$i is not connected at the end: $last"; status=1 ;;
  esac
  correction=$(printf '%s\n' "$last" | sed -n 's/.*correction=\([0-9.]*\)cm.*/\1/p')
  echo "soak: client$i largest correction ${correction:-?} cm (bound $bound cm)"
  if [ -z "$correction" ] || ! awk -v c="$correction" -v b="$bound" 'BEGIN { exit !(c < b) }'; then
    status=1
  fi
done
grep '^t=' "$work/server.out" | tail -n 1 | sed 's/^/soak: server /'
[ $status -eq 0 ] && echo "soak: passed" || echo "soak: FAILED"
exit $status
