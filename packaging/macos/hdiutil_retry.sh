#!/bin/sh
# hdiutil for CPack (CPACK_COMMAND_HDIUTIL): `hdiutil create` tried up to four times, a few seconds
# apart, since on hosted Mac runners it fails now and then with "Resource busy" while the system
# still holds the folder it images; every other command runs once. The exit status is hdiutil's.
# OMBREL_HDIUTIL and OMBREL_HDIUTIL_PAUSE stand in for the program and the pause in its test.
hdiutil=${OMBREL_HDIUTIL:-/usr/bin/hdiutil}
pause=${OMBREL_HDIUTIL_PAUSE:-3}
attempt=1
while :; do
    "$hdiutil" "$@"
    status=$?
    if [ "$status" -eq 0 ] || [ "$1" != create ] || [ "$attempt" -ge 4 ]; then
        exit "$status"
    fi
    echo "hdiutil create failed (status $status, attempt $attempt of 4); trying again in $((pause * attempt)) s" >&2
    sleep $((pause * attempt))
    attempt=$((attempt + 1))
done
