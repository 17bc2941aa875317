#!/usr/bin/env bash
# Runs the real daemon and prints the idle-wait figures: start latency from the due minute and
# from a semaphore's creation, key latency in tmux, idle wake-ups, idle CPU and resident memory
# with 99 events; cron's figures beside them when cron is installed.
#   bench/idle_figures.sh [idle seconds (60)] [minutes of due starts (3)] [path of velkodar]
set -euo pipefail
idle=${1:-60}
minutes=${2:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
velkodar=${3:-$root/build/release/daemon/velkodar}
[ -x "$velkodar" ] || { echo "no daemon at $velkodar (scripts/build release)" >&2; exit 2; }
work=$(mktemp -d /tmp/vkdbench.XXXXXX)
pids=()
tmux_socket=vkdbench$$
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  if [ -n "${cron_saved:-}" ]; then crontab "$cron_saved" 2>/dev/null || crontab -r 2>/dev/null || true; fi
  if [ -n "${cron_started:-}" ]; then kill "$cron_started" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
lines() { if [ -f "$1" ]; then wc -l < "$1"; else echo 0; fi; }
# Sum over the process's threads of a field of status, or of schedstat's time on the CPU (ns).
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }
rss_kb() { awk '/^VmRSS/ { print $2 }' /proc/"$1"/status; }
# median and maximum of numbers on standard input, in milliseconds from seconds
stats_ms() { sort -g | awk '{ v[NR] = $1 * 1000 } END { if (NR == 0) { print "n/a"; exit }
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f ms (%.1f ms), n=%d", m, v[NR], NR }'; }

# Idle figures of a running process over the seconds: wake-ups/s, CPU %, VmRSS.
idle_figures() {
  local pid=$1 seconds=$2 s0 c0 t0 s1 c1 t1
  s0=$(switches "$pid"); c0=$(cpu_ns "$pid"); t0=$(now)
  sleep "$seconds"
  s1=$(switches "$pid"); c1=$(cpu_ns "$pid"); t1=$(now)
  awk -v s="$((s1 - s0))" -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" -v r="$(rss_kb "$pid")" \
    'BEGIN { d = t1 - t0; printf "%.3f wake-ups/s, CPU %.5f %%, VmRSS %.1f MB", s / d, c / (d * 1e7), r / 1024 }'
}

write_script() { printf '#!/bin/sh\n%s\n' "$2" > "$work/$1"; chmod +x "$work/$1"; }
write_script stamp.sh 'date +%s.%N >> "$1"'

# 99 events: semaphore-only ones and daily ones far from now; event 1 as the caller gives it.
config() {
  local first=$1 n far
  far=$(date -d '+3 hours' +%H:%M)
  printf '[program]\r\nEndSem=%s\r\n[Events]\r\nNoOfEvents=99\r\n[Event 1]\r\nName=e1\r\n%b' "$work/end.sem" "$first"
  for n in $(seq 2 99); do
    printf '[Event %d]\r\nName=e%d\r\nProgram=%s\r\n' "$n" "$n" "$work/stamp.sh"
    if [ $((n % 2)) -eq 0 ]; then
      printf 'RunSemOnly=True\r\nSemPath=%s\r\nDelSemAfterStart=True\r\nParameters=%s\r\n' \
        "$work/sems/e$n.sem" "$work/sem.txt"
    else printf 'RunDaily=True\r\nTime=%s\r\n' "$far"; fi
  done
}
mkdir -p "$work/sems"
printf '[PM_National]\r\niDate=0\r\niTime=1\r\n' > "$work/country.ini"
export USER_INI=$work/country.ini ETC=$work/no-etc

start_plain() {
  (cd "$work" && exec "$velkodar" -c"$1" > "$work/$1.out" 2>&1) &
  pids+=($!)
  daemon_pid=$!
  while [ ! -s "$work/velkodar.pid" ]; do sleep 0.1; done
  rm -f "$work/velkodar.pid"
}
stop_daemon() { printf '0\r\n' > "$work/end.sem"; wait "$1" 2>/dev/null || true; rm -f "$work/end.sem"; }

echo "velkodar: $velkodar"
echo "== plain output, 99 events, idle ${idle}s"
config "Program=$work/stamp.sh\r\nRunSemOnly=True\r\nSemPath=$work/sems/e1.sem\r\n" > "$work/idle.cfg"
start_plain idle.cfg
sleep 2
plain_idle=$(idle_figures "$daemon_pid" "$idle")
echo "velkodar plain idle: $plain_idle"
grep -i '^Private\|^Rss\|^[0-9a-f]' /proc/"$daemon_pid"/smaps | awk '
  /^[0-9a-f]/ { name = NF >= 6 ? $6 : "[anon]" } /^Rss:/ { rss[name] += $2 }
  END { for (n in rss) if (rss[n] >= 32) printf "  %6d kB %s\n", rss[n], n }' | sort -rn | head -12
stop_daemon "$daemon_pid"

echo "== start latency: due minute (${minutes} minutes) and semaphore creation"
config "Program=$work/stamp.sh\r\nParameters=$work/due.txt\r\nRunEveryXMin=1\r\nTime=00:00\r\nRunDaily=True\r\n" \
  > "$work/starts.cfg"
start_plain starts.cfg
end=$(( $(date +%s) + minutes * 60 ))
: > "$work/created.txt"
# Each sample takes the semaphore of another event: an event starts at most once a minute.
sample=2
while [ "$(date +%s)" -lt "$end" ]; do
  [ "$sample" -le 98 ] || { sleep 1; continue; }
  sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 1 + r % 300 / 100 }')"
  before=$(lines "$work/sem.txt")
  now >> "$work/created.txt"; : > "$work/sems/e$sample.sem"
  sample=$((sample + 2))
  for _ in $(seq 1000); do
    [ "$(lines "$work/sem.txt")" -gt "$before" ] && break
    sleep 0.01
  done
done
stop_daemon "$daemon_pid"
due=$(awk '{ print $1 - int($1 / 60) * 60 }' "$work/due.txt" | awk '$1 < 30' | stats_ms)
sem=$(paste "$work/created.txt" "$work/sem.txt" | awk 'NF == 2 { print $2 - $1 }' | stats_ms)
echo "velkodar due minute to start: median (max) $due"
echo "velkodar semaphore created to start: median (max) $sem"

echo "== terminal (tmux): key h to help screen, idle $((idle / 2))s"
config "Program=$work/stamp.sh\r\nRunSemOnly=True\r\nSemPath=$work/sems/e1.sem\r\n" > "$work/tmux.cfg"
tm() { tmux -L "$tmux_socket" -f /dev/null "$@"; }
tm new-session -d -s vkd -x 80 -y 50 "cd '$work' && USER_INI='$USER_INI' ETC='$ETC' '$velkodar' -ctmux.cfg"
while [ ! -s "$work/velkodar.pid" ]; do sleep 0.1; done
tpid=$(tr -dc 0-9 < "$work/velkodar.pid")
sleep 2
: > "$work/keys.txt"
for i in $(seq 1 15); do
  t0=$(now); tm send-keys -t vkd h
  until tm capture-pane -p -t vkd | grep -q 'VelkodarHelp\.'; do :; done
  t1=$(now); echo "$t1 - $t0" | bc -l >> "$work/keys.txt"
  tm send-keys -t vkd x
  while tm capture-pane -p -t vkd | grep -q 'VelkodarHelp\.'; do sleep 0.01; done
  sleep 0.5
done
echo "velkodar key h to help: median (max) $(stats_ms < "$work/keys.txt")"
sleep 1
echo "velkodar terminal idle: $(idle_figures "$tpid" "$((idle / 2))")"
tm send-keys -t vkd q

if command -v cron > /dev/null; then
  echo "== cron (same machine)"
  cron_pid=$(pgrep -xo cron || true)
  if [ -z "$cron_pid" ]; then cron; sleep 1; cron_pid=$(pgrep -xo cron); cron_started=$cron_pid; fi
  cron_saved=$work/crontab.saved
  crontab -l > "$cron_saved" 2>/dev/null || : > "$cron_saved"
  { cat "$cron_saved"; echo "* * * * * date +\%s.\%N >> $work/cron.txt"; } | crontab -
  echo "cron idle: $(idle_figures "$cron_pid" "$idle")"
  while [ "$(lines "$work/cron.txt")" -lt "$minutes" ]; do sleep 1; done
  echo "cron due minute to start: median (max) $(awk '{ print $1 - int($1 / 60) * 60 }' "$work/cron.txt" | stats_ms)"
fi
