#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need. Safe to run again.
set -euo pipefail
packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev googletest
          libpugixml-dev libglib2.0-dev zlib1g-dev shared-mime-info desktop-file-utils binutils time)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
