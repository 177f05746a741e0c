# Sourced by the scripts. start_xvfb starts a private X server on a free
# display and exports DISPLAY; stop_xvfb stops it. Callers stop it from
# their own exit trap (wine_session below sets one).
start_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "${number:-}" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

stop_xvfb() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}

# wine_session PREFIX [own-display]: starts PREFIX's Wine server, on a
# private Xvfb unless "own-display" is given, and stops both when the
# calling shell exits.
wine_session() {
  WINE_SESSION_PREFIX=$1
  trap end_wine_session EXIT
  [ "${2:-}" = own-display ] || start_xvfb
  "$WINE_SESSION_SCRIPTS/wine-prefix" "$WINE_SESSION_PREFIX" start
}

end_wine_session() {
  "$WINE_SESSION_SCRIPTS/wine-prefix" "$WINE_SESSION_PREFIX" stop
  stop_xvfb
}

WINE_SESSION_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
