# The loopback broadcast the shell tests record (sourced, not run; needs
# $source_dir and $work). make_broadcast writes ten seconds of it;
# serve [SERVE-BROADCAST OPTIONS...] starts a server of it, notes the server
# for stop_servers and sets $port.
make_broadcast() { "$source_dir/tools/make-broadcast" "$work/broadcast.ts" 10; }

serve() {
  local port_file="$work/port.$BASHPID"
  "$source_dir/tools/serve-broadcast" "$work/broadcast.ts" --seconds 10 "$@" >"$port_file" &
  echo $! >>"$work/servers"
  # A loaded machine may take seconds to start Python.
  for _ in $(seq 1 300); do [ -s "$port_file" ] && break; sleep 0.1; done
  port=$(cat "$port_file")
  [ -n "$port" ] || { echo "the broadcast server did not start" >&2; return 1; }
}

# The cases may run in subshells: the servers are listed in a file.
stop_servers() {
  [ -f "$work/servers" ] || return 0
  while read -r pid; do kill "$pid" 2>/dev/null; done <"$work/servers"
}
