#!/usr/bin/env bash
# Writes a small synthetic Final Cut Pro 7 project: a few path records among filler bytes.
# Usage: scripts/make-sample.sh [output]   (default: samples/demo.fcp)
set -euo pipefail
export LC_ALL=C
out=${1:-"$(dirname "$0")/../samples/demo.fcp"}
mkdir -p "$(dirname "$out")"

record() {
  # marker 00 12 00, one length byte, the path
  printf '\000\022\000'
  printf "\\$(printf '%03o' "${#1}")"
  printf '%s' "$1"
}

{
  printf 'KeyGrip\001\000sample project\000'
  record "/Footage/Interview/take 02.mov"
  printf '\000\000\001clip\000'
  record "/Footage/Interview/take 01.mov"
  record "/Music/theme.aif"
  printf '\000\022\000\004none'   # a marker without a path: ignored
  record "/Footage/Render Files/Sequence 1/render-0001.mov"
  record "/Footage/Interview/take 01.mov"
  printf '\000end\000'
} >"$out"
