"""Measures how often Klavorant 2 is right on real text: builds the corpus from
Debian packages, runs it through klavorant-cli and publishes the figures.

    python3 bench/accuracy/accuracy.py --cli build/native/src/cli/klavorant-cli

bench/accuracy/run.sh installs what is needed, builds the CLI and calls this.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import corpus  # noqa: E402
import measure  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default=os.path.join(ROOT, "build/native/src/cli/klavorant-cli"))
    parser.add_argument("--work", default=os.path.join(ROOT, "build/accuracy"),
                        help="downloaded packages and the generated corpus (default build/accuracy)")
    parser.add_argument("--results", default=os.path.join(ROOT, "bench/accuracy/results"))
    parser.add_argument("--readme", default=os.path.join(ROOT, "README.md"))
    parser.add_argument("--sample", type=int, default=corpus.SAMPLE_SIZE, help="word occurrences per language")
    parser.add_argument("--seed", type=int, default=corpus.SEED)
    args = parser.parse_args()

    start = time.monotonic()
    manifest = corpus.build(args.work, args.sample, args.seed)
    print(f"corpus: {args.work}/corpus ({time.monotonic() - start:.0f} s)")
    results = measure.measure(args.cli, args.work)
    measure.publish(results, manifest, args.results, args.readme)
    print(measure.tables(results, manifest))
    print(f"written: {args.results}/ and the README section ({time.monotonic() - start:.0f} s)")


if __name__ == "__main__":
    main()
