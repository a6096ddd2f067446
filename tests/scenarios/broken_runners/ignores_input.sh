#!/bin/sh
# A broken runner for the scenario checker's own test: it drops "--input FILE" and runs the rest.
# Every scenario with input must fail with it.
for a in "$@"; do
  shift
  if [ "$skip" = 1 ]; then skip=0; continue; fi
  if [ "$a" = "--input" ]; then skip=1; continue; fi
  set -- "$@" "$a"
done
exec "$CAPE_RUNNER" "$@"
