#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The live check: the built LV2 plug-in hosted by jalv on a JACK server of
# its own (dummy driver, 48 kHz, realtime where the machine allows it),
# played in real time by tools/jack_midi_player from the tests' dense
# pieces, at 128 and at 64 frames a period, each period after an idle run
# of the server alone as the baseline. Prints one table: xruns, DSP load
# and how far into the period the graph finished.
#
#   bash scripts/live-check.sh [build folder]      (build/release)
#
# Settings: LUMO_LIVE_PERIODS ("128 64"), LUMO_LIVE_IDLE_SECONDS (20),
# LUMO_LIVE_PIECES (the tests' two dense pieces), LUMO_LIVE_RATE (48000),
# LUMO_LIVE_WORKER ("on" or "off": the synthesis worker; the plug-in's
# default, on). The plug-in starts with fresh preferences of its own in a
# scratch folder, never the user's.
# Needs jackd2, jalv and libjack-jackd2-dev (bash scripts/install-deps.sh
# --live) and a build made with libjack present. Not a test: its figures
# depend on what else the machine is doing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
periods="${LUMO_LIVE_PERIODS:-128 64}"
idle="${LUMO_LIVE_IDLE_SECONDS:-20}"
rate="${LUMO_LIVE_RATE:-48000}"
worker="${LUMO_LIVE_WORKER:-on}"
case "$worker" in
  on) multicore=1 ;;
  off) multicore=0 ;;
  *) echo "live-check: LUMO_LIVE_WORKER is on or off, not $worker" >&2; exit 2 ;;
esac
pieces="${LUMO_LIVE_PIECES:-$root/tests/data/dense-pedalled-song.mid $root/tests/data/four-voice-fugue.mid}"

for tool in jackd jalv; do
  if ! command -v "$tool" > /dev/null; then
    echo "live-check: $tool is missing: run bash scripts/install-deps.sh --live" >&2
    exit 1
  fi
done
player="$build/tools/jack_midi_player"
if [ ! -x "$player" ]; then
  echo "live-check: $player is not built (it needs libjack-jackd2-dev when the build is configured;" \
       "cmake --build $build --target jack_midi_player)" >&2
  exit 1
fi
lv2_folder="$build/plugin/formats/LumoPlugin_artefacts/Release/LV2"
manifest="$(find "$lv2_folder" -maxdepth 2 -name manifest.ttl 2>/dev/null | head -n 1)"
if [ -z "$manifest" ]; then
  echo "live-check: no LV2 bundle in $lv2_folder: build the plug-in first" >&2
  exit 1
fi
# The subject of "a lv2:Plugin", on its own line or the one before.
uri="$(awk 'match($0, /^<[^>]*>/) { subject = substr($0, 2, RLENGTH - 2) }
            /a[ \t]+lv2:Plugin/ { print subject; exit }' "$manifest")"
if [ -z "$uri" ]; then
  echo "live-check: no plug-in named in $manifest" >&2
  exit 1
fi

realtime=(-R)
realtime_text="realtime"
if ! chrt -f 10 true 2> /dev/null; then
  realtime=(-r)
  realtime_text="not realtime"
  echo "note: this machine does not allow realtime scheduling: the server runs without it," \
       "so xruns also count the scheduler's delays"
fi

work="$(mktemp -d)"
mkdir -p "$work/config/Quendal"
cat > "$work/config/Quendal/Sonavire36 LUMO.prefs" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="multicore" val="$multicore"/>
</PROPERTIES>
EOF
export JACK_DEFAULT_SERVER="lumo-live-$$"
export JACK_NO_AUDIO_RESERVATION=1
server_pid=""
host_pid=""
stop_host() {
  if [ -n "$host_pid" ]; then
    kill "$host_pid" 2> /dev/null || true
    wait "$host_pid" 2> /dev/null || true
    host_pid=""
  fi
  exec 3>&- 2> /dev/null || true
}
stop_server() {
  stop_host
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2> /dev/null || true
    wait "$server_pid" 2> /dev/null || true
    server_pid=""
  fi
}
trap 'stop_server; rm -rf "$work"' EXIT

start_server() {
  local period="$1"
  local wait_us=$((period * 1000000 / rate))
  jackd -n "$JACK_DEFAULT_SERVER" "${realtime[@]}" -d dummy -r "$rate" -p "$period" -w "$wait_us" -C 0 -P 2 \
    > "$work/jackd-$period.log" 2>&1 &
  server_pid=$!
  log_lines=0
  for _ in $(seq 50); do
    if jack_lsp > /dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  echo "live-check: the JACK server did not start:" >&2
  cat "$work/jackd-$period.log" >&2
  exit 1
}

# jalv reads commands from its standard input: a pipe held open keeps it
# running until the check stops it.
start_host() {
  rm -f "$work/host.in"
  mkfifo "$work/host.in"
  XDG_CONFIG_HOME="$work/config" LV2_PATH="$lv2_folder" jalv -x -n lumo_lv2 "$uri" < "$work/host.in" > "$work/jalv.log" 2>&1 &
  host_pid=$!
  exec 3> "$work/host.in"
}

rows=()
run() {  # run <period> <plug-in> <piece name> <player arguments...>
  local period="$1" plugin="$2" name="$3"
  shift 3
  echo "-- $period frames, $plugin, $name"
  if ! "$player" "$@" | tee "$work/run.txt"; then
    echo "live-check: the player failed (jalv's log: $work/jalv.log)" >&2
    cat "$work/jalv.log" >&2 || true
    exit 1
  fi
  local f log late running
  f="$(grep '^figures:' "$work/run.txt")"
  # The server names each xrun's client: one not even started ("state =
  # Triggered": the system woke its thread late) or still computing
  # ("state = Running": its block took too long).
  log="$work/jackd-$period.log"
  late=$(tail -n +"$((log_lines + 1))" "$log" | grep -c 'state = Triggered' || true)
  running=$(tail -n +"$((log_lines + 1))" "$log" | grep -c 'state = Running' || true)
  log_lines=$(wc -l < "$log")
  value() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<< "$f"; }
  rows+=("| $period frames | $plugin | $name | $(value xruns) ($late / $running) | $(value dsp_mean) / $(value dsp_p99) / $(value dsp_max) % | $(value graph_p99) / $(value graph_max) % |")
}

for period in $periods; do
  start_server "$period"
  run "$period" "none (idle server)" "${idle} s" --idle "$idle"
  start_host
  for piece in $pieces; do
    run "$period" "LUMO (LV2 in jalv)" "$(basename "$piece" .mid)" --plugin lumo_lv2 --lead-in 3 "$piece"
  done
  stop_server
done

echo
echo "Live check: JACK dummy driver at $rate Hz, $realtime_text, $(nproc) processors, synthesis worker $worker"
echo
echo "| period | plug-in | piece | xruns (clients started late / still running) | DSP load mean / 99th / max | graph done 99th / max (of the period) |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
