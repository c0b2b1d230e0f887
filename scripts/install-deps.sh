#!/usr/bin/env bash
# Installs what the build, the programs and the tests need (Debian 12, as root).
set -euo pipefail
PKGS="cmake ninja-build g++ zlib1g-dev qt6-base-dev libqt6sql6-sqlite fonts-dejavu-core fonts-liberation2 qt6-translations-l10n python3 xvfb xauth poppler-utils"
missing=""
for p in $PKGS; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq $missing
fi
