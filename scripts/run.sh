#!/usr/bin/env bash
# Installs what is missing, builds the program, creates the demo site on first use and
# starts jailcfg on it. Arguments are passed to jailcfg.
#
# Without a display ($DISPLAY and $WAYLAND_DISPLAY both empty) the window has nowhere to
# go: the script says so and stops, unless JAILCFG_XVFB=1 asks it to run the program on
# a virtual display (xvfb-run), where nobody sees it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJAILCFG_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

# The demonstration site: created on first use, its one-time passwords shown only then.
admin="$build/src/cli/jailcfg-admin"
site="$root/demo-site"
if [ ! -f "$site/Korvel.Cfg/Korvel.ini" ]; then
  echo "Creating the demo site in $site (the passwords below are shown only this once):"
  "$admin" init-site --demo "$site"
else
  echo "The demo site $site exists (its passwords were shown when it was created;"
  echo "\"$admin user passwd ADMIN --site $site\" sets a new one)."
fi
export KORVEL_INI="$site/Korvel.Cfg/Korvel.ini"
"$admin" check
echo

program="$build/src/main/jailcfg"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available (DISPLAY and WAYLAND_DISPLAY are empty), so the window cannot be shown."
  if [ "${JAILCFG_XVFB:-}" = "1" ]; then
    echo "JAILCFG_XVFB=1: running jailcfg on a virtual display (xvfb-run)."
    exec xvfb-run -a "$program" "$@"
  fi
  echo "Run it from a desktop session with:"
  echo "  KORVEL_INI=\"$KORVEL_INI\" \"$program\""
  echo "or on a virtual display with:  JAILCFG_XVFB=1 bash scripts/run.sh"
  exit 0
fi
echo "Starting jailcfg on the demo site (sign in with the demo user or the administrator)."
exec "$program" "$@"
