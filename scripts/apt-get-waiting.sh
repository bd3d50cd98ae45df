#!/usr/bin/env bash
# Runs the given apt-get command line, first waiting up to ten minutes for any other program that
# holds one of the package manager's locks, and says that it waits. apt-get waits by itself only
# for dpkg's lock (DPkg::Lock::Timeout): on the package lists' lock, which apt's own daily refresh
# holds for a while after a machine boots, `apt-get update` gives up at once. Usage:
#   scripts/apt-get-waiting.sh [sudo] apt-get -o DPkg::Lock::Timeout=600 update
set -euo pipefail

wait_seconds=${KOVRIN_APT_LOCK_WAIT:-600}
read -r -a lock_files <<< "${KOVRIN_APT_LOCK_FILES:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock}"

lock_held() {
    local file inode
    for file in "${lock_files[@]}"; do
        [ -e "$file" ] || continue
        inode=$(stat -c %i "$file")
        grep -q ":${inode} " /proc/locks 2>/dev/null && return 0
    done
    return 1
}

told=no
wait_for_locks() {
    while lock_held; do
        if [ "$told" = no ]; then
            echo "setup: another program is using the package manager (apt or dpkg); waiting up to $((wait_seconds / 60)) minutes for it to finish..."
            told=yes
        fi
        if [ "$SECONDS" -ge "$wait_seconds" ]; then
            echo "setup: the package manager is still in use after $((wait_seconds / 60)) minutes; run this again once it has finished" >&2
            return 1
        fi
        sleep 1
    done
}

while true; do
    wait_for_locks || exit 1
    status=0
    "$@" || status=$?
    [ "$status" -eq 0 ] && exit 0
    # Another program may have taken a lock between the look and apt-get's start: wait for it again.
    lock_held && [ "$SECONDS" -lt "$wait_seconds" ] && continue
    exit "$status"
done
