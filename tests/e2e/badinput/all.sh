#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave_sample kvsave hexsav reelix kvpack rlx shotstat
# Every bad input of docs/bad-input.md, run and checked by scripts/bad-input.
exec bash "$(dirname "$0")/../../../scripts/bad-input"
