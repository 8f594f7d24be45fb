#!/usr/bin/env bash
# libcbw32.so, the simulated board, exports the seven calls and the back
# door, and nothing of its insides (the settings' grammar, the wiring model).
#
#   sim_exports_test.sh NM LIBRARY
set -euo pipefail
source "$(dirname "$0")/lib.sh"

nm=$1
library=$2
expected=$(printf '%s\n' cbAIn cbAOut cbCClear cbCIn32 cbDConfigPort cbDIn cbDOut \
    simAnalogOutput simDirection simHoldPortB simIdentify simLatch simReset simSetCount | sort)
exports=$("$nm" -D --defined-only "$library" | awk '{ print $3 }' | sort)
echo "libcbw32.so exports:" $exports
[ "$exports" = "$expected" ] || fail "the exports are not the seven calls and the back door"
finish
