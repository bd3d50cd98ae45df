#!/usr/bin/env bash
# KovrinUnloadDriver's figures in every condition, for one built module:
#   bench/unload-figures.sh [build folder] [.vst3 bundle] [driver options]
# The build folder holds the driver (default build/test); the bundle defaults to the one built
# there. The name-server conditions run in a mount namespace of their own (unshare, as root) whose
# resolv.conf names one loopback name server, which the driver keeps silent; the editor opens on a
# virtual X server.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${root}/build/test}"
driver="${build}/bench/KovrinUnloadDriver"
options=()
if [ $# -ge 2 ]; then
    options+=(--bundle "$2")
fi
if [ $# -ge 3 ]; then
    options+=("${@:3}")
fi

resolv_conf="$(mktemp)"
trap 'rm -f "${resolv_conf}"' EXIT
echo "nameserver 127.0.0.53" > "${resolv_conf}"

for condition in lookup silent connect cycles; do
    if [ "${condition}" = lookup ] || [ "${condition}" = cycles ]; then
        unshare -m sh -c 'mount --bind "$1" /etc/resolv.conf && shift && exec "$@"' \
            sh "${resolv_conf}" xvfb-run -a "${driver}" "${condition}" "${options[@]}"
    else
        xvfb-run -a "${driver}" "${condition}" "${options[@]}"
    fi
done
