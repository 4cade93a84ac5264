#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and builds.
# Arguments go to CMake's configure step (for example -DKRAVO_SANITIZE=ON).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config ccache clang-format clang-tidy
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6printsupport6 libgl-dev libqscintilla2-qt6-dev
  libpq-dev libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev
  postgresql-15 postgresql-contrib postgresql-15-orafce postgresql-15-cron
  postgresql-client-15  # pg_regress and the isolation tester (tests/sql)
  pgformatter  # pg_format, the SQL files' formatter (scripts/format-sql.sh)
  fonts-liberation fonts-dejavu-core poppler-utils xvfb
  # real HTTP peers of the client's tests: nginx with TLS (certificates made by openssl), tinyproxy
  nginx-light openssl tinyproxy
  # reading saved PDFs' structure back in the report tests
  qpdf
  # the pooler in front of the test cluster (tests/platform/db/PoolerTest.cpp)
  pgbouncer
  # the reference database deployed as versioned changes (erpdb/README.md)
  sqitch libdbd-pg-perl
  openbox xdotool  # the console driven by keys on a real X display with a window manager
  qt6-translations-l10n  # Qt's own dialogs and buttons in the interface language
  # workbooks, and the spreadsheets that read the exports back in the tests
  libxlsxwriter-dev libreoffice-calc-nogui python3-openpyxl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build_dir" -j "$(nproc)"
