#!/usr/bin/env bash
# Writes FILE as a new Xauthority file holding a fresh cookie for DISPLAY (":N"). An X server
# started with "-auth FILE" then lets in only the clients that show that cookie (those with
# XAUTHORITY=FILE), so no other program on the machine can connect to it and disturb a test.
# Usage: x_cookie.sh FILE DISPLAY
set -eu
(umask 077 && : >"$1")
xauth -q -f "$1" add "$2" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
