#!/bin/sh
# A broken runner for the scenario checker's own test: it runs the real one stopped before the
# first frame (a later "--frames" wins) and exits 0 whatever happened. Every scenario must fail
# with it.
"$CAPE_RUNNER" "$@" --frames 0
exit 0
