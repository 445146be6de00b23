"""Runs the corpus through klavorant-cli exactly as the program decides at a
Space, and writes the figures, the examples, the chart and the README table."""

import collections
import json
import math
import os
import re
import subprocess

import keys

Z95 = 1.959963984540054  # two-sided 95 %

# (name, language typed, second language)
CONFIGS = [
    ("English, Russian second", "en", "ru"),
    ("English, Ukrainian second", "en", "uk"),
    ("Russian", "ru", "ru"),
    ("Ukrainian", "uk", "uk"),
]
# (name, list, language typed, second language)
MISSPELLING_RUNS = [
    ("English (codespell), Russian second", "en-codespell", "en", "ru"),
    ("English (codespell), Ukrainian second", "en-codespell", "en", "uk"),
    ("English (LibreOffice), Russian second", "en-libreoffice", "en", "ru"),
    ("English (LibreOffice), Ukrainian second", "en-libreoffice", "en", "uk"),
    ("Russian (LibreOffice)", "ru-libreoffice", "ru", "ru"),
]
EXAMPLES = 12
# The rows of the table that show the earlier figures beneath them.
BEFORE_ROWS = ("changed", "false_correction", "wrong_layout_right_2plus", "run_fixed_with_next")


def wilson(k, n, z=Z95):
    """The Wilson score interval of k successes in n trials, as (low, high)."""
    if n == 0:
        return (0.0, 1.0)
    p = k / n
    denom = 1 + z * z / n
    centre = (p + z * z / (2 * n)) / denom
    half = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denom
    return (max(0.0, centre - half), min(1.0, centre + half))


def figure(k, n):
    low, high = wilson(k, n)
    return {"k": k, "n": n, "rate": k / n if n else 0.0, "low": low, "high": high}


def fix_words(cli, words, active, second, spell=True, layouts=None):
    """What the program leaves in place of each word at a Space. The words come
    one after the other as in one window: with layouts, the language of the
    words before settles a word that reads as a word in Russian and Ukrainian."""
    args = [cli, "fix", "--active", active, "--second", second]
    if layouts:
        args += ["--layouts", layouts]
    if not spell:
        args.append("--no-spell")
    out = subprocess.run(args, input="\n".join(words) + "\n", capture_output=True, text=True, check=True).stdout
    fixed = out.split("\n")[:-1]
    if len(fixed) != len(words):
        raise RuntimeError(f"klavorant-cli gave {len(fixed)} lines for {len(words)} words")
    return fixed


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f]


def top(counter, n=EXAMPLES):
    # Most frequent first; ties in a fixed order.
    return [[k[0], k[1], c] for k, c in sorted(counter.items(), key=lambda kc: (-kc[1], kc[0]))[:n]]


def measure_config(cli, corpus, name, lang, second):
    sample = read_tsv(os.path.join(corpus, f"{lang}.tsv"))
    words = [row[0] for row in sample]
    other = "en" if lang != "en" else second

    # Typed right: the foreground layout is the word's own.
    full = fix_words(cli, words, lang, second)
    switch_only = fix_words(cli, words, lang, second, spell=False)
    false_switch, false_correction = collections.Counter(), collections.Counter()
    distinct = {}
    for w, f, s in zip(words, full, switch_only):
        kind = "switch" if s != w else ("correction" if f != w else "")
        if kind == "switch":
            false_switch[(w, f)] += 1
        elif kind == "correction":
            false_correction[(w, f)] += 1
        distinct[w] = kind
    n, nd = len(words), len(distinct)
    kinds = collections.Counter(distinct.values())

    # Typed in the wrong layout: the keys of the word arrive while the other
    # layout is in the foreground.
    typed = [keys.typed_in(lang, other, w) for w in words]
    wrong_full = fix_words(cli, typed, other, second)
    wrong_switch = fix_words(cli, typed, other, second, spell=False)
    right_all = right_long = long_n = 0
    left, switched_then_changed, changed_unswitched = (collections.Counter() for _ in range(3))
    for w, t, f, s in zip(words, typed, wrong_full, wrong_switch):
        long_word = len(w) >= 2
        long_n += long_word
        if f == w:
            right_all += 1
            right_long += long_word
        elif f == t:
            left[(w, t)] += 1
        elif s != t:
            switched_then_changed[(w, f)] += 1
        else:
            changed_unswitched[(w, f)] += 1

    runs = measure_runs(cli, corpus, lang, second, other)
    return {
        "name": name, "lang": lang, "second": second,
        **runs,
        "changed": figure(sum(false_switch.values()) + sum(false_correction.values()), n),
        "false_switch": figure(sum(false_switch.values()), n),
        "false_correction": figure(sum(false_correction.values()), n),
        "false_switch_distinct": figure(kinds["switch"], nd),
        "false_correction_distinct": figure(kinds["correction"], nd),
        "wrong_layout_right": figure(right_all, n),
        "wrong_layout_right_2plus": figure(right_long, long_n),
        "examples": {
            "false switch: typed right, switched (word → result)": top(false_switch),
            "false correction: typed right, corrected (word → result)": top(false_correction),
            "wrong layout, left as typed (meant → as typed)": top(left),
            "wrong layout, switched but then changed by typo correction (meant → result)": top(switched_then_changed),
            "wrong layout, corrected without a switch (meant → result)": top(changed_unswitched),
        },
    }


def measure_runs(cli, corpus, lang, second, other):
    """A one-letter word and the word after it, typed together on one line:
    in the wrong layout, how often the one-letter word comes out right where
    the word after it does; in the right layout, how often it is changed."""
    path = os.path.join(corpus, f"{lang}-runs.tsv")
    if not os.path.exists(path):
        return {}
    pairs = [(row[0], row[1]) for row in read_tsv(path)]
    typed = [(keys.typed_in(lang, other, a), keys.typed_in(lang, other, b)) for a, b in pairs]
    kept = [(p, t) for p, t in zip(pairs, typed) if None not in t]
    wrong = fix_words(cli, [f"{a} {b}" for _, (a, b) in kept], other, second)
    after_right = with_it = 0
    for ((a, b), _), out in zip(kept, wrong):
        got = out.split(" ")
        if len(got) == 2 and got[1] == b:
            after_right += 1
            with_it += got[0] == a
    right = fix_words(cli, [f"{a} {b}" for a, b in pairs], lang, second)
    changed = sum(out.split(" ")[0] != a for (a, _), out in zip(pairs, right))
    return {"run_fixed_with_next": figure(with_it, after_right), "run_typed_right_changed": figure(changed, len(pairs))}


def measure_misspellings(cli, corpus, name, listname, lang, second, frequency):
    pairs = read_tsv(os.path.join(corpus, f"misspellings-{listname}.tsv"))
    fixed = fix_words(cli, [w for w, _ in pairs], lang, second)
    right, other, alone = [], [], []
    for (wrong, want), got in zip(pairs, fixed):
        if got == want:
            right.append((wrong, got))
        elif got == wrong:
            alone.append((wrong, want))
        else:
            other.append((wrong, got, want))
    n = len(pairs)

    # A list gives each misspelling once; its examples come in the order of
    # how common the intended word is in the text sample.
    def common_first(items, want_of):
        return sorted(items, key=lambda it: (-frequency.get(want_of(it).lower(), 0), it))[:EXAMPLES]

    return {
        "name": name, "list": listname, "lang": lang, "second": second, "n": n,
        "fixed_right": figure(len(right), n),
        "changed_other": figure(len(other), n),
        "left_alone": figure(len(alone), n),
        "examples": {
            "changed to something else (typed, got, meant)": [list(x) for x in common_first(other, lambda x: x[2])],
            "left alone (typed, meant)": [list(x) for x in common_first(alone, lambda x: x[1])],
        },
    }


THREE = "en,ru,uk"
# Correct words typed on their own layout: (language, the two layouts it had).
THREE_TYPED_RIGHT = [("en", "ru"), ("ru", "ru"), ("uk", "uk")]
# Words typed on another layout: (meant, typed on, the second language of the
# two layouts that could fix it; None where two layouts cannot).
THREE_WRONG_LAYOUT = [("uk", "ru", None), ("ru", "uk", None), ("uk", "en", "uk"), ("ru", "en", "ru")]
LANGUAGE_NAMES = {"en": "English", "ru": "Russian", "uk": "Ukrainian"}


def measure_three_layouts(cli, corpus):
    """English, Russian and Ukrainian layouts installed at once, beside the two
    layouts of English and the word's own language."""
    rows = []
    for lang, second in THREE_TYPED_RIGHT:
        words = [row[0] for row in read_tsv(os.path.join(corpus, f"{lang}.tsv"))]
        changed = lambda out: figure(sum(w != f for w, f in zip(words, out)), len(words))  # noqa: E731
        rows.append({
            "kind": "changed", "lang": lang,
            "two": changed(fix_words(cli, words, lang, second)),
            "three_ru": changed(fix_words(cli, words, lang, "ru", layouts=THREE)),
            "three_uk": changed(fix_words(cli, words, lang, "uk", layouts=THREE)),
        })
    for meant, active, second in THREE_WRONG_LAYOUT:
        words = [row[0] for row in read_tsv(os.path.join(corpus, f"{meant}.tsv"))]
        pairs = [(w, keys.typed_in(meant, active, w)) for w in words]
        # Only words whose keys give another text there: the rest are typed right.
        pairs = [(w, t) for w, t in pairs if t is not None and t != w]
        typed = [t for _, t in pairs]

        def right(out):
            return figure(sum(w == f for (w, _), f in zip(pairs, out)), len(pairs))

        two = right(fix_words(cli, typed, active, second)) if second else None
        rows.append({
            "kind": "wrong_layout", "lang": meant, "active": active, "of": len(words),
            "two": two,
            "three_ru": right(fix_words(cli, typed, active, "ru", layouts=THREE)),
            "three_uk": right(fix_words(cli, typed, active, "uk", layouts=THREE)),
        })
    return rows


def three_layouts_table(rows):
    lines = ["| three layouts | two layouts | English, Russian, Ukrainian; Russian preferred | "
             "English, Russian, Ukrainian; Ukrainian preferred | cases |", "|---|---|---|---|---|"]
    for r in rows:
        name = LANGUAGE_NAMES[r["lang"]]
        if r["kind"] == "changed":
            label = f"**Correct {name} words changed** (two layouts: English and {name})" if r["lang"] != "en" else \
                "**Correct English words changed** (two layouts: English and Russian)"
            cases = f"{r['three_ru']['n']:,}"
            digits = 2
        else:
            where = "English keys" if r["active"] == "en" else f"the {LANGUAGE_NAMES[r['active']]} layout"
            label = f"**{name} typed on {where}, fixed right**"
            cases = f"{r['three_ru']['n']:,} of {r['of']:,}"
            digits = 1
        two = pct(r["two"], digits) if r["two"] else "no fix"
        lines.append(f"| {label} | {two} | {pct(r['three_ru'], digits)} | {pct(r['three_uk'], digits)} | {cases} |")
    return "\n".join(lines)


def measure(cli, work):
    corpus = os.path.join(work, "corpus")
    results = {"configs": [], "misspellings": []}
    for name, lang, second in CONFIGS:
        results["configs"].append(measure_config(cli, corpus, name, lang, second))
    frequency = {}
    for lang in ("en", "ru"):
        counts = collections.Counter(row[0].lower() for row in read_tsv(os.path.join(corpus, f"{lang}.tsv")))
        frequency.update(counts)
    for name, listname, lang, second in MISSPELLING_RUNS:
        results["misspellings"].append(measure_misspellings(cli, corpus, name, listname, lang, second, frequency))
    results["three_layouts"] = measure_three_layouts(cli, corpus)
    return results


# --- publishing -------------------------------------------------------------


def pct(f, digits=2):
    return f"{100 * f['rate']:.{digits}f} % ({100 * f['low']:.{digits}f}–{100 * f['high']:.{digits}f})"


def tables(results, manifest, before=None):
    """before: the figures of an earlier run (figures.json), shown beside the main ones."""
    c = results["configs"]
    lines = ["| typing | " + " | ".join(x["name"] for x in c) + " |", "|---" * (len(c) + 1) + "|"]
    rows = [
        ("**Correct words changed**, by occurrence", "changed", 2),
        ("— by a false switch", "false_switch", 2),
        ("— by a false correction", "false_correction", 2),
        ("False switch, by distinct word", "false_switch_distinct", 2),
        ("False correction, by distinct word", "false_correction_distinct", 2),
        ("**Wrong-layout words that come out right**, by occurrence", "wrong_layout_right", 1),
        ("— words of two letters or more", "wrong_layout_right_2plus", 1),
        ("**One-letter word before a switched word, fixed with it**", "run_fixed_with_next", 1),
        ("— one-letter word typed right before a word, changed", "run_typed_right_changed", 2),
    ]
    for label, key, digits in rows:
        if any(key not in x for x in c):
            continue
        lines.append(f"| {label} | " + " | ".join(pct(x[key], digits) for x in c) + " |")
        if before and key in BEFORE_ROWS and all(key in x for x in before["configs"]):
            lines.append(f"| — {before['label']} | " + " | ".join(pct(x[key], digits) for x in before["configs"]) + " |")
    lines.append("| cases: occurrences / distinct words / of two letters or more | " + " | ".join(
        f"{x['changed']['n']:,} / {x['false_switch_distinct']['n']:,} / {x['wrong_layout_right_2plus']['n']:,}"
        for x in c) + " |")
    if all("run_fixed_with_next" in x for x in c):
        lines.append("| runs: one-letter word and the next, typed together / of them the next word fixed | " + " | ".join(
            f"{x['run_typed_right_changed']['n']:,} / {x['run_fixed_with_next']['n']:,}" for x in c) + " |")
    head = "| real misspellings | cases | fixed right | changed to something else | left alone |"
    rule = "|---|---|---|---|---|"
    if before:
        head += f" fixed right, {before['label']} |"
        rule += "---|"
    lines += ["", head, rule]
    for i, m in enumerate(results["misspellings"]):
        line = (f"| {m['name']} | {m['n']:,} | {pct(m['fixed_right'], 1)} | {pct(m['changed_other'], 1)} | "
                f"{pct(m['left_alone'], 1)} |")
        if before:
            line += f" {pct(before['misspellings'][i]['fixed_right'], 1)} |"
        lines.append(line)
    if results.get("three_layouts"):
        lines += ["", three_layouts_table(results["three_layouts"])]
    return "\n".join(lines)


def examples_markdown(results, manifest):
    out = ["# Accuracy: the most frequent examples of each kind of miss", "",
           "Written by `bench/accuracy/run.sh`; see the README section \"How often it is right\".",
           "The number after a word is how often it occurs among the sampled words of its language;",
           "a misspelling list gives each misspelling once, shown here in the order of how common the",
           "intended word is in the sample.", ""]
    for x in results["configs"]:
        out.append(f"## {x['name']}")
        for kind, rows in x["examples"].items():
            out.append(f"\n**{kind}** — " + (", ".join(f"{w} → {f} ({c})" for w, f, c in rows) if rows else "none"))
        out.append("")
    for m in results["misspellings"]:
        out.append(f"## Misspellings: {m['name']}")
        for kind, rows in m["examples"].items():
            shown = [" → ".join(r) for r in rows]
            out.append(f"\n**{kind}** — " + (", ".join(shown) if shown else "none"))
        out.append("")
    out.append("## Sources")
    out.append("")
    out.append(f"Seed {manifest['seed']}. Debian packages (version):")
    out.append(", ".join(f"{p} {v}" for p, v in manifest["packages"].items()) + ".")
    out.append("")
    out.append("| language | sentences kept | word occurrences | sampled | sampled per package |")
    out.append("|---|---|---|---|---|")
    for lang, info in manifest["languages"].items():
        per = ", ".join(f"{p} {c}" for p, c in info["sampled_by_package"].items())
        out.append(f"| {lang} | {info['sentences']:,} | {info['occurrences']:,} | {info['sampled']:,} | {per} |")
    out.append("")
    return "\n".join(out)


def chart(results, path, before=None):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    plt.rcParams.update({"font.size": 10, "svg.hashsalt": "klavorant"})
    configs = results["configs"]
    names = [x["name"] for x in configs]
    fig, axes = plt.subplots(1, 3, figsize=(14, 4.2), gridspec_kw={"width_ratios": [1, 1, 1.25]})

    def bars(ax, key, colour, title, xlabel, earlier=None, legend=True):
        vals = [100 * x[key]["rate"] for x in configs]
        err = [[100 * (x[key]["rate"] - x[key]["low"]) for x in configs],
               [100 * (x[key]["high"] - x[key]["rate"]) for x in configs]]
        ypos = list(range(len(configs)))[::-1]
        if earlier:
            # The earlier figures as a pale bar under each, with its value.
            old = [100 * x[key]["rate"] for x in earlier["configs"]]
            ax.barh([y - 0.22 for y in ypos], old, height=0.4, color=colour, alpha=0.3,
                    label=earlier["label"])
            ax.barh([y + 0.22 for y in ypos], vals, height=0.4, xerr=err, color=colour, capsize=3, label="now")
            for y, v in zip(ypos, old):
                ax.text(v, y - 0.22, f" {v:.2f} %", va="center", fontsize=8, color="#666666")
            for y, x in zip(ypos, configs):
                ax.text(100 * x[key]["high"], y + 0.22, f" {100 * x[key]['rate']:.2f} %", va="center", fontsize=9)
            if legend:
                ax.legend(loc="upper right", fontsize=8, frameon=False)
        else:
            ax.barh(ypos, vals, xerr=err, color=colour, capsize=3)
            for y, v in zip(ypos, vals):
                ax.text(v, y + 0.3, f" {v:.1f} %" if v >= 10 else f" {v:.2f} %", va="center", fontsize=9)
        ax.set_yticks(ypos)
        ax.set_title(title, fontsize=11)
        ax.set_xlabel(xlabel)
        ax.spines[["top", "right"]].set_visible(False)
        return ypos

    ypos = bars(axes[0], "changed", "#c0504d", "Correct words it changes\n(lower is better)",
                "% of word occurrences", before)
    axes[0].set_yticklabels(names)
    highest = max(100 * x["changed"]["high"] for x in configs + (before["configs"] if before else []))
    axes[0].set_xlim(0, max(1.0, 1.3 * highest))
    bars(axes[1], "wrong_layout_right_2plus", "#4f81bd",
         "Wrong-layout words it fixes\n(two letters or more; higher is better)", "% of word occurrences", before,
         legend=False)  # its bars reach the corner; the first panel's legend tells the shades
    axes[1].set_yticklabels([])
    axes[1].set_xlim(0, 115)

    ms = results["misspellings"]
    ax = axes[2]
    mpos = list(range(len(ms)))[::-1]
    left = [0.0] * len(ms)
    for key, colour, label in (("fixed_right", "#9bbb59", "fixed right"),
                               ("changed_other", "#c0504d", "changed to something else"),
                               ("left_alone", "#bfbfbf", "left alone")):
        vals = [100 * m[key]["rate"] for m in ms]
        ax.barh(mpos, vals, left=left, color=colour, label=label)
        left = [a + b for a, b in zip(left, vals)]
    for i, (y, m) in enumerate(zip(mpos, ms)):
        text = f"{100 * m['fixed_right']['rate']:.1f} %"
        if before:
            text += f" ({before['label']}: {100 * before['misspellings'][i]['fixed_right']['rate']:.1f} %)"
        ax.text(1, y, text, va="center", fontsize=8 if before else 9)
    ax.set_yticks(mpos)
    ax.set_yticklabels([m["name"].replace(", ", ",\n") for m in ms], fontsize=8)
    ax.yaxis.tick_right()
    ax.set_xlim(0, 100)
    ax.set_title("Real misspellings", fontsize=11)
    ax.set_xlabel("% of listed misspellings")
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.2), ncol=3, fontsize=8, frameon=False)
    ax.spines[["top", "left"]].set_visible(False)
    fig.suptitle("Klavorant 2 at a Space, on real text (95 % intervals)", fontsize=12)
    fig.tight_layout()
    fig.savefig(path, dpi=100, metadata={"Software": None})
    plt.close(fig)


BEGIN = "<!-- accuracy figures: written by bench/accuracy/run.sh -->"
END = "<!-- end of accuracy figures -->"


def update_readme(readme, table):
    text = open(readme, encoding="utf-8").read()
    block = f"{BEGIN}\n{table}\n{END}"
    pattern = re.compile(re.escape(BEGIN) + ".*?" + re.escape(END), re.S)
    if not pattern.search(text):
        raise RuntimeError(f"{readme} has no accuracy markers")
    text = pattern.sub(lambda _: block, text)
    with open(readme, "w", encoding="utf-8") as f:
        f.write(text)


def publish(results, manifest, results_dir, readme, before=None):
    os.makedirs(results_dir, exist_ok=True)
    with open(os.path.join(results_dir, "figures.json"), "w", encoding="utf-8") as f:
        slim = {"configs": [{k: v for k, v in x.items() if k != "examples"} for x in results["configs"]],
                "misspellings": [{k: v for k, v in m.items() if k != "examples"} for m in results["misspellings"]],
                "three_layouts": results.get("three_layouts", [])}
        json.dump(slim, f, ensure_ascii=False, indent=1, sort_keys=True)
        f.write("\n")
    with open(os.path.join(results_dir, "examples.md"), "w", encoding="utf-8") as f:
        f.write(examples_markdown(results, manifest))
    chart(results, os.path.join(results_dir, "accuracy.png"), before)
    update_readme(readme, tables(results, manifest, before))
