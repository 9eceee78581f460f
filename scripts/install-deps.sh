#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc qt6-multimedia-dev
      libsqlite3-dev tdsodbc unixodbc unixodbc-dev libsodium-dev
      libhunspell-dev hunspell-en-us libcurl4-openssl-dev libzip-dev xdg-utils openssl fonts-dejavu-core fonts-liberation2 fonts-wine poppler-utils xvfb xauth x11-utils libbenchmark-dev lld clang clang-format)
# The viewer the help command opens compiled help files with.
pkgs+=(xchm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
# Another install may hold the package lock (two checkouts set up at once): wait for it.
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
