# Sourced by demo.sh and test.sh: makes sure the Debian packages the build
# needs are installed, installing them when run as root.
tamrod_need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "These Debian packages are needed. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

TAMROD_BUILD_PACKAGES=(cmake make g++ pkg-config libncurses-dev libasound2-dev libhamlib-dev)
TAMROD_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev tmux libcw-dev libhamlib-utils dpkg-dev groff-base python3 sox espeak-ng cwdaemon)

# Node and npm, for the independent ADIF parser the tests read the export
# with (installed from npm into the build tree at test time). A machine that
# has both from elsewhere keeps its own.
tamrod_need_node() {
  command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 && return 0
  tamrod_need_packages nodejs npm
}
