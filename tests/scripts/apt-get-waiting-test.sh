#!/usr/bin/env bash
# Checks that set-up's apt-get wrapper waits for a package manager lock that another program holds,
# also one taken between its look and apt-get's start, gives up at its bound, and passes any other
# failure on at once. A stand-in for apt-get fails, as `apt-get update` does, while the lock is held.
set -uo pipefail

wrapper="$(cd "$(dirname "$0")/../.." && pwd)/scripts/apt-get-waiting.sh"
work=$(mktemp -d)
trap 'touch "$work/release"; wait; rm -rf "$work"' EXIT
lock="$work/lists-lock"
touch "$lock"
export KOVRIN_APT_LOCK_FILES="$lock"

# Another program: holds the lock until the file "release" appears; returns once it holds it.
cat > "$work/hold-lock" <<HOLD
#!/usr/bin/env bash
rm -f "$work/release"
flock "$lock" -c "while [ ! -e '$work/release' ]; do sleep 0.05; done" < /dev/null > /dev/null 2>&1 &
until grep -q ":\$(stat -c %i "$lock") " /proc/locks; do sleep 0.05; done
HOLD

# The stand-in for apt-get: counts its runs and fails while the lock is held. With TAKE_LOCK set,
# its first run has another program take the lock (as apt's daily refresh might) and fails.
cat > "$work/apt-get" <<STANDIN
#!/usr/bin/env bash
echo run >> "$work/runs"
if [ -n "\${TAKE_LOCK:-}" ] && [ "\$(wc -l < "$work/runs")" -eq 1 ]; then
    bash "$work/hold-lock"
    exit 100
fi
grep -q ":\$(stat -c %i "$lock") " /proc/locks && exit 100
exit "\${EXIT_STATUS:-0}"
STANDIN
chmod +x "$work/apt-get"

passed=0
failed=0
# run_case NAME STATUS RUNS TEXT RELEASE: runs the wrapper; with RELEASE=yes lets the other program
# go once the wrapper says it waits; then checks the wrapper's status, the stand-in's runs and TEXT.
run_case() {
    local name=$1 want_status=$2 want_runs=$3 want_text=$4 release=$5
    rm -f "$work/runs" "$work/out"
    bash "$wrapper" "$work/apt-get" update > "$work/out" 2>&1 &
    local pid=$!
    if [ "$release" = yes ]; then
        until grep -q "waiting" "$work/out" || ! kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
        touch "$work/release"
    fi
    wait "$pid"
    local status=$? runs=0
    [ -e "$work/runs" ] && runs=$(wc -l < "$work/runs")
    touch "$work/release"
    if [ "$status" -eq "$want_status" ] && [ "$runs" -eq "$want_runs" ] && { [ -z "$want_text" ] || grep -q -- "$want_text" "$work/out"; }; then
        echo "ok   $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name: status $status (want $want_status), apt-get ran $runs times (want $want_runs), output:"
        sed 's/^/    /' "$work/out"
        failed=$((failed + 1))
    fi
}

bash "$work/hold-lock"
run_case "lock held at the start" 0 1 "waiting up to 10 minutes" yes

TAKE_LOCK=1 run_case "lock taken after the look" 0 2 "waiting up to 10 minutes" yes

bash "$work/hold-lock"
KOVRIN_APT_LOCK_WAIT=1 run_case "lock held past the bound" 1 0 "still in use" no

EXIT_STATUS=100 run_case "another failure, lock free" 100 1 "" no

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
