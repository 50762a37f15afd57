#!/bin/bash
# Installs the Debian 12 packages the build, the program and the tests need,
# only those that are missing. Sourced by run.sh and test.sh.
zedozada_install_deps() {
  local pkgs=(g++ cmake ninja-build pkg-config ccache
              qt6-base-dev qt6-multimedia-dev qt6-svg-dev libgl1-mesa-dev
              libsqlcipher-dev libssl-dev libturbojpeg0-dev
              libgtest-dev libgmock-dev libbenchmark-dev
              xvfb xauth xdg-utils libxtst-dev libxcb1-dev openbox x11-utils)
  local missing=()
  for p in "${pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

zedozada_build() {
  local build_dir="$1"; shift
  cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)"
}
