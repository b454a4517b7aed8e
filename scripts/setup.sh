# Shared by ./run and ./test: installs what is missing (Debian 12), then
# configures and builds into build/. Sourced, not run.
set -euo pipefail

SIGIL_PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgif-dev libpng-dev
  fonts-noto-cjk
  tk8.6 perl-tk
  clang libclang-rt-14-dev
  xvfb xauth
  libcli11-dev libcsv-dev
  libqpdf-dev qpdf poppler-utils ghostscript librsvg2-bin
  libssl-dev openssl libnss3-tools python3
  qt6-pdf-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  appstream desktop-file-utils dpkg-dev file help2man shared-mime-info
  ccache
)

sigil_install_deps() {
  local missing=()
  for p in "${SIGIL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

sigil_build() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  local launcher=()
  # A compiler cache makes rebuilds in fresh clones and scratch trees cheap.
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
  cmake --build build -j"$jobs"
}
