"""Measures how often Klavorant 2 is right on real text: builds the corpus from
Debian packages, runs it through klavorant-cli and publishes the figures.

    python3 bench/accuracy/accuracy.py --cli build/native/src/cli/klavorant-cli

bench/accuracy/run.sh installs what is needed, builds the CLI and calls this.
"""

import argparse
import json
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
    parser.add_argument("--before", help="figures.json of an earlier run, shown beside the new figures")
    parser.add_argument("--before-label", default="before",
                        help="what the earlier figures are called in the table and the chart")
    args = parser.parse_args()
    before = None
    if args.before:
        with open(args.before, encoding="utf-8") as f:
            before = json.load(f)
        before["label"] = args.before_label

    start = time.monotonic()
    manifest = corpus.build(args.work, args.sample, args.seed)
    print(f"corpus: {args.work}/corpus ({time.monotonic() - start:.0f} s)")
    results = measure.measure(args.cli, args.work)
    measure.publish(results, manifest, args.results, args.readme, before)
    print(measure.tables(results, manifest, before))
    print(f"written: {args.results}/ and the README section ({time.monotonic() - start:.0f} s)")


if __name__ == "__main__":
    main()
