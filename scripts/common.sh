# Shared by scripts/run, scripts/test and scripts/package. Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

# What building and running the program needs.
RUN_PACKAGES=(
  cmake make g++ pkg-config
  qtbase5-dev libqt5svg5-dev libqt5svg5 libqt5serialport5-dev
  libqwt-qt5-dev libzip-dev zlib1g-dev libpugixml-dev
  libmosquitto-dev qt5keychain-dev
)
# What the test run needs on top: test frameworks, an X server for
# screenshots, a real spreadsheet program for round trips, clang for fuzzing,
# a D-Bus daemon for a private session bus, a real MQTT broker and openssl
# for its test certificates, a real keyring (gnome-keyring's secret service,
# which QtKeychain reaches through libsecret).
TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev
  xvfb xauth
  libreoffice-calc-nogui poppler-utils
  clang libclang-rt-14-dev
  desktop-file-utils appstream man-db
  libxlsxwriter-dev libxcb1-dev unzip
  clang-format git
  dbus-daemon
  mosquitto mosquitto-clients openssl
  gnome-keyring libsecret-1-0
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "Installing packages needs root and sudo is not installed: run this script as root" >&2
    echo "(su -c \"$0\"), or install sudo." >&2
    exit 1
  fi
}

# Installs the packages that are missing; does nothing when all are present.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# configure <build-dir> [cmake options...]
configure() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# configure_and_build <build-dir> [cmake options...]
configure_and_build() {
  configure "$@"
  cmake --build "$ROOT/$1" -j "$JOBS"
}
