#!/usr/bin/env bash
# Measures how often Klavorant 2 is right on real text and publishes it: builds
# the corpus from Debian packages (downloaded into build/accuracy, never
# installed), runs it through klavorant-cli, and rewrites bench/accuracy/results/
# and the table of the README section "How often it is right".
# Not part of ./test: it downloads about 50 MB and takes a few minutes.
# Options are passed on to accuracy.py (see --help).
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/packages.sh

ensure_packages build-essential cmake zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev unicode-data \
    python3 python3-matplotlib libhunspell-dev hunspell-ru hunspell-uk hunspell-en-us
cmake --preset native >/dev/null
cmake --build --preset native --target klavorant-cli
# Debian's own interpreter: python3-matplotlib belongs to it, not to another python3 on PATH.
/usr/bin/python3 -B bench/accuracy/accuracy.py "$@"
