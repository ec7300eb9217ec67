#!/usr/bin/env bash
# Decode rate of `morvaneqr decode` on the photo corpus beside zbarimg and a bare ZXing call.
set -euo pipefail
BUILD=${1:-build}
cmake --build "$BUILD" --target decode_bench morvaneqr >/dev/null
exec python3 "$(dirname "$0")/decode_rate.py" "$BUILD" "${2:-}"
