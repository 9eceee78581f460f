#!/usr/bin/env bash
# Installs what is missing, builds the program and shows the state of the demo site.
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
KORVEL_INI="$site/Korvel.Cfg/Korvel.ini" "$admin" check
echo
echo "The desktop window of jailcfg arrives later; for now the site is checked from the command line."
