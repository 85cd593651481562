#!/bin/sh
# Runs built copies of the manual's example as a user would from a shell: the installed
# simulated camera in the background, the example against it, then SIGTERM for the camera.
# Also the example's failures: no port given, and a port that is not there.
# sh RunExample.sh SIMULATOR FOLDER EXAMPLE...
set -u
sim=$1
work=$2
shift 2
port=$work/camera
status=0
problem() {
    echo "$*"
    status=1
}

# Ends 0 when the output and the status are as expected, else says what came.
check() { # what, expected status (0 or "not 0"), stdout pattern, stderr pattern, command...
    what=$1 expected=$2 outPattern=$3 errPattern=$4
    shift 4
    "$@" >"$work/out" 2>"$work/err"
    rc=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    case $expected:$rc in
    0:0 | "not 0":[1-9]*) ;;
    *) problem "$what: status $rc" ;;
    esac
    case $out in $outPattern) ;; *) problem "$what: printed '$out'" ;; esac
    case $err in $errPattern) ;; *) problem "$what: said '$err' on standard error" ;; esac
}

rm -f "$port" "$work/sim.out"
# A background job, as a user's script would start it.
"$sim" --link "$port" >"$work/sim.out" 2>&1 &
simulator=$!
# It prints its device once it serves, with the link made.
tries=0
until [ -s "$work/sim.out" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 300 ]; then
        echo "the simulated camera did not start"
        kill -KILL $simulator
        exit 1
    fi
    sleep 0.1
done

for example in "$@"; do
    check "$example $port" 0 "red at [0-9]*, [0-9]* ([1-9]* pixels)" "" "$example" "$port"
    check "$example" "not 0" "" "redfinder: give the camera's serial port*" "$example"
    check "$example $work/absent" "not 0" "" "redfinder: The serial port $work/absent was not found.*" \
        "$example" "$work/absent"
done

# SIGTERM ends the camera, which removes its link on the way out.
kill -TERM $simulator
tries=0
while [ -L "$port" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then
        problem "the simulated camera did not end on SIGTERM"
        kill -KILL $simulator
        break
    fi
    sleep 0.1
done
wait $simulator
rc=$?
[ $status -ne 0 ] || [ $rc -eq 0 ] || problem "the simulated camera ended with status $rc: $(cat "$work/sim.out")"
exit $status
