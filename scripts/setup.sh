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
    # under way: apt-get waits up to ten minutes for the package manager's lock rather than
    # stopping at once. apt-get says nothing while it waits outside a terminal, so say it here.
    lock_options=(-o "DPkg::Lock::Timeout=600")
    lock_held() {
        local file inode
        for file in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock; do
            [ -e "$file" ] || continue
            inode=$(stat -c %i "$file")
            grep -q ":${inode} " /proc/locks 2>/dev/null && return 0
        done
        return 1
    }
    say_if_waiting() {
        if lock_held; then
            echo "setup: another program is using the package manager (apt or dpkg); waiting up to 10 minutes for it to finish..."
        fi
    }

    say_if_waiting
    $sudo_cmd apt-get "${lock_options[@]}" update
    say_if_waiting
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get "${lock_options[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# The embedded Oswald fonts come from a version-pinned npm package.
if [ -f package-lock.json ]; then
    npm ci --no-audit --no-fund
fi
