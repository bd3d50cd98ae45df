#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine, then the fonts.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config ccache patch
    juce-modules-source
    libgtest-dev googletest libbenchmark-dev
    xvfb xauth sox libxtst-dev
    openssl curl valgrind
    clang libclang-rt-14-dev
    g++-mingw-w64-x86-64-posix
)

if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

    # On a fresh machine apt often runs by itself for a while after boot, or another install is
    # under way: wait up to ten minutes for the package manager's locks rather than stop at once.
    lock_options=(-o "DPkg::Lock::Timeout=600")
    bash scripts/apt-get-waiting.sh $sudo_cmd apt-get "${lock_options[@]}" update
    bash scripts/apt-get-waiting.sh $sudo_cmd env DEBIAN_FRONTEND=noninteractive \
        apt-get "${lock_options[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# The embedded Oswald fonts come from a version-pinned npm package.
if [ -f package-lock.json ]; then
    npm ci --no-audit --no-fund
fi
