#!/usr/bin/env bash
# Runs 2 to 4 cabinets' links, one per network namespace, on a bridge in a
# namespace of its own, and checks that they find each other, agree on one
# master, pass the master's time (recorded, never set), and that the others
# notice a cabinet that dies and one whose cable is pulled. With two cabinets,
# a cabinet also restarts while idle streams from its address hold the other's
# server, and links back within a few seconds with the master agreed.
#
#   link-netns.sh --driver PATH [--cabinets N] [--group G]
#
# Everything it makes lives in namespaces it creates and removes; nothing is
# sent outside them. Exits 77 (skipped) when not root or without `ip netns`.
set -euo pipefail

driver=""
cabinets=2
group=$(( 100 + $$ % 100 ))
while [ $# -gt 0 ]; do
  case "$1" in
    --driver) driver=$2; shift 2 ;;
    --cabinets) cabinets=$2; shift 2 ;;
    --group) group=$2; shift 2 ;;
    *) echo "usage: $0 --driver PATH [--cabinets 2..4] [--group G]" >&2; exit 2 ;;
  esac
done
[ -x "$driver" ] || { echo "no driver: $driver" >&2; exit 2; }
[ "$cabinets" -ge 2 ] && [ "$cabinets" -le 4 ] || { echo "cabinets: 2 to 4" >&2; exit 2; }

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: making network namespaces needs root"; exit 77
fi
if ! command -v ip >/dev/null || ! ip netns list >/dev/null 2>&1; then
  echo "SKIP: ip netns is not available"; exit 77
fi

prefix="zl$$"
hub="${prefix}hub"
work=$(mktemp -d)
pids=()
spaces=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  for ns in "${spaces[@]}"; do ip netns del "$ns" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for i in $(seq 0 $((cabinets - 1))); do
    echo "--- cabinet $i"; tail -n 5 "$work/out$i.txt" 2>/dev/null || true
  done
  exit 1
}

# The last state line a cabinet printed.
state() { grep '^state ' "$work/out$1.txt" 2>/dev/null | tail -n 1; }
field() { state "$1" | sed -n "s/.* $2=\([^ ]*\).*/\1/p"; }

# Waits up to $1 seconds until every cabinet in the list $2 satisfies: connect=$3 master=$4.
wait_for() {
  local limit=$1 list=$2 connect=$3 master=$4
  local deadline=$(( $(date +%s) + limit ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    local ok=1
    for i in $list; do
      [ "$(field "$i" connect)" = "$connect" ] && [ "$(field "$i" master)" = "$master" ] || ok=0
    done
    [ $ok = 1 ] && return 0
    sleep 0.2
  done
  return 1
}

# Waits up to $1 seconds until every cabinet in the list $2 counts $3 cabinets and all name one
# master; sets `master` to it.
wait_for_agreed() {
  local limit=$1 list=$2 connect=$3
  local deadline=$(( $(date +%s) + limit ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    local ok=1 named=""
    for i in $list; do
      [ "$(field "$i" connect)" = "$connect" ] || ok=0
      local m; m=$(field "$i" master)
      [ -n "$m" ] && { [ -z "$named" ] || [ "$named" = "$m" ]; } || ok=0
      named=$m
    done
    [ $ok = 1 ] && { master=$named; return 0; }
    sleep 0.2
  done
  return 1
}

ip netns add "$hub"; spaces+=("$hub")
ip -n "$hub" link add br0 type bridge mcast_snooping 0
ip -n "$hub" link set br0 up
for i in $(seq 0 $((cabinets - 1))); do
  ns="${prefix}c$i"
  ip netns add "$ns"; spaces+=("$ns")
  ip -n "$hub" link add "port$i" type veth peer name eth0 netns "$ns"
  ip -n "$hub" link set "port$i" master br0 up
  address=$("$driver" --print-address --group "$group" --id "$i")
  ip -n "$ns" link set lo up
  ip -n "$ns" addr add "$address" dev eth0
  ip -n "$ns" link set eth0 up multicast on
  ip -n "$ns" route add 224.0.0.0/4 dev eth0
done

# Starts cabinet $1's driver (its output appended to out$1.txt); pids[$1] is its process.
start_cabinet() {
  ip netns exec "${prefix}c$1" env ARCADE_NET_IF=eth0 ARCADE_SYSTEM_ACTIONS=record \
    ARCADE_SYSTEM_ACTIONS_LOG="$work/actions$1.log" \
    "$driver" --group "$group" --id "$1" --total "$cabinets" --sync-time >>"$work/out$1.txt" 2>&1 &
  pids[$1]=$!
}
for i in $(seq 0 $((cabinets - 1))); do
  start_cabinet "$i"
done

all=$(seq 0 $((cabinets - 1)) | tr '\n' ' ')
# The election keeps a master the others already name: when cabinet 0 comes last, the others may
# have agreed on another before it, and it takes theirs.
master=""
wait_for_agreed 30 "$all" "$cabinets" || fail "the cabinets did not all link with one master"
flags=$(( (1 << cabinets) - 1 ))
for i in $all; do
  [ "$(field "$i" flags)" = "$(printf '0x%x' $flags)" ] || fail "cabinet $i flags $(field "$i" flags)"
  [ "$(field "$i" found)" = "$cabinets" ] || fail "cabinet $i found $(field "$i" found)"
done
echo "linked: $cabinets cabinets, master $master"
others=$(for i in $all; do [ "$i" = "$master" ] || echo "$i"; done | tr '\n' ' ')
# Before the master was agreed, a cabinet may have taken the time of another that led for a moment;
# once it is agreed, the master takes none.
dates_master() { grep -c '^\[root\] date ' "$work/actions$master.log" 2>/dev/null || true; }
master_dates=$(dates_master)

# The master's date reaches the others and is recorded there, never set.
deadline=$(( $(date +%s) + 20 ))
for i in $others; do
  until grep -q '^\[root\] date ' "$work/actions$i.log" 2>/dev/null; do
    [ "$(date +%s)" -le "$deadline" ] || fail "cabinet $i recorded no date from the master"
    sleep 0.2
  done
done
[ "$(dates_master)" = "$master_dates" ] || fail "the master set its own clock"
echo "time: recorded by the others"

if [ "$cabinets" -eq 2 ]; then
  other=${others%% *}
  # The other cabinet restarts; meanwhile seven streams from its address that never send anything
  # are opened to the master's server (more than it would have room for if one address could take
  # them all). The restarted cabinet links back within a few seconds, and whenever both count each
  # other they name the same master.
  master_address=$("$driver" --print-address --group "$group" --id "$master")
  master_address=${master_address%/*}
  { kill -9 "${pids[$other]}"; wait "${pids[$other]}"; } 2>/dev/null || true
  echo "--- restart" >>"$work/out$other.txt"
  ip netns exec "${prefix}c$other" bash -c \
    'for i in 1 2 3 4 5 6 7; do exec {fd}<>"/dev/tcp/$0/50765" || true; done; sleep 60' \
    "$master_address" 2>/dev/null &
  pids+=($!)
  start_cabinet "$other"
  restarted=$(date +%s)
  deadline=$(( restarted + 10 ))
  relinked=0
  while [ "$(date +%s)" -le "$deadline" ]; do
    # Only the restarted run's state lines count for it.
    s_other=$(sed -n '/^--- restart/,$p' "$work/out$other.txt" | grep '^state ' | tail -n 1 || true)
    s_master=$(state "$master")
    c_other=$(echo "$s_other" | sed -n 's/.* connect=\([^ ]*\).*/\1/p')
    m_other=$(echo "$s_other" | sed -n 's/.* master=\([^ ]*\).*/\1/p')
    c_master=$(echo "$s_master" | sed -n 's/.* connect=\([^ ]*\).*/\1/p')
    m_master=$(echo "$s_master" | sed -n 's/.* master=\([^ ]*\).*/\1/p')
    if [ "$c_other" = 2 ] && [ "$c_master" = 2 ]; then
      [ "$m_other" = "$m_master" ] || fail "linked cabinets name masters $m_master and $m_other"
      relinked=$((relinked + 1))
      # Linked both ways for a second of samples: done.
      [ $relinked -ge 5 ] && break
    fi
    sleep 0.2
  done
  [ $relinked -ge 5 ] || fail "cabinet $other did not link back within 10 s of its restart"
  echo "cabinet $other restarted beside idle streams from its address: linked back in $(( $(date +%s) - restarted )) s, master $m_master"
  { kill -9 "${pids[$other]}"; wait "${pids[$other]}"; } 2>/dev/null || true
  wait_for 15 "$master" 1 "$master" || fail "cabinet $master still counts cabinet $other"
  echo "cabinet $other killed: cabinet $master alone"
else
  # The master dies: the others count one less and take the lowest id left.
  { kill -9 "${pids[$master]}"; wait "${pids[$master]}"; } 2>/dev/null || true
  lowest=${others%% *}
  wait_for 15 "$others" $((cabinets - 1)) "$lowest" || fail "the others did not drop the master"
  echo "master killed: $((cabinets - 1)) left, master $lowest"
  # A cable pulled: no stream closes, the beats stop.
  last=$(echo $others | awk '{print $NF}')
  ip -n "$hub" link set "port$last" down
  rest=$(for i in $others; do [ "$i" = "$last" ] || echo "$i"; done | tr '\n' ' ')
  wait_for 20 "$rest" $((cabinets - 2)) "$lowest" || fail "the others still count the cabinet without cable"
  echo "cable of cabinet $last pulled: $((cabinets - 2)) left"
fi
echo "PASS"
