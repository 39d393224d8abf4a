#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Corvexa need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev openssl libpugixml-dev libcurl4-openssl-dev uuid-dev
  python3 iproute2 tinyproxy libasio-dev avahi-daemon avahi-utils
  # Pseudo-terminals that stand for a dome's serial line in the PTZ tests.
  socat
  # An independent ONVIF client that checks the simulated ONVIF device.
  onvif-tools
  curl
  qt6-base-dev qt6-svg-dev qt6-webengine-dev xvfb libxlsxwriter-dev
  # A window manager that frames the program's window under Xvfb, and the keys a user would press.
  openbox xdotool
  # Glyphs for every shipped language: Latin and Cyrillic; Japanese and Korean.
  fonts-dejavu-core fonts-noto-cjk
  # Liberation Sans: the metric twin of the face the NVR page tree names.
  fonts-liberation2
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-ugly gstreamer1.0-libav ffmpeg libjpeg-turbo-progs
  gstreamer1.0-rtsp python3-gi gir1.2-gst-rtsp-server-1.0
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
