"""Builds the accuracy corpus from Debian packages: real sentences in English,
Russian and Ukrainian, a seeded sample of their word occurrences, and lists of
real misspellings with their corrections.

The packages are fetched with `apt-get download` and unpacked with
`dpkg-deb -x` into the work directory; nothing is installed for the corpus.
"""

import gettext
import gzip
import io
import json
import os
import random
import re
import subprocess
import xml.etree.ElementTree as ET
import zipfile

# Packages whose files make the corpus. Catalogs: every package here that ships
# Russian or Ukrainian translations contributes them (and their English msgids).
CATALOG_PACKAGES = [
    "apt", "aptitude-common", "bash", "coreutils", "debconf-i18n", "diffutils", "dpkg",
    "findutils", "gcc-12-locales", "gettext", "gnupg-l10n", "grep", "libc-l10n", "man-db",
    "mc-data", "nano", "psmisc", "sed", "sudo", "tar", "util-linux-locales", "wget",
]
TEXT_PACKAGES = ["manpages", "manpages-ru", "manpages-uk", "fortunes-ru"]
MISSPELLING_PACKAGES = ["codespell", "libreoffice-common"]
ALL_PACKAGES = sorted(set(CATALOG_PACKAGES + TEXT_PACKAGES + MISSPELLING_PACKAGES))

SEED = 20240516
SAMPLE_SIZE = 40000  # word occurrences per language
RUNS_SIZE = 5000  # one-letter words with the word after them, per language

RU_LETTERS = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
UK_LETTERS = "абвгґдеєжзиіїйклмнопрстуфхцчшщьюя"
LETTERS = {"en": "abcdefghijklmnopqrstuvwxyz", "ru": RU_LETTERS, "uk": UK_LETTERS}
# Languages whose words may hold an apostrophe between letters (it has a key
# of its own there: the apostrophe key in English, the key left of 1 in Ukrainian).
APOSTROPHE = {"en": True, "ru": False, "uk": True}


def word_pattern(lang):
    letters = LETTERS[lang] + LETTERS[lang].upper()
    cls = "[" + re.escape(letters) + "]"
    if APOSTROPHE[lang]:
        return re.compile(cls + "+(?:'" + cls + "+)*")
    return re.compile(cls + "+")


WORD_RE = {lang: word_pattern(lang) for lang in LETTERS}

# Typographic apostrophes stand for the one the keyboard types.
APOSTROPHE_FORMS = str.maketrans({"\u2019": "'", "\u02bc": "'", "\u2018": "'"})

# --- cleaning -------------------------------------------------------------

# printf conversions (%s, %1$s, %-10.3lu, %'d, %%; GCC's %qD; aptitude's %B/%b/%n),
# brace fields ({0}, {name}), shell variables ($VAR, ${VAR}), markup tags.
PLACEHOLDER_RE = re.compile(
    r"%<[^%]*%>"  # GCC's quoted code: %<#pragma%>
    r"|%(?:\d+\$)?[-+#0'q]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|ll|[hlLqjzZt])?[A-Za-z%]"
    r"|%<[A-Za-z0-9_]+>"
    r"|\{[^{}\s]*\}"
    r"|\$\{[^}]*\}|\$[A-Za-z_][A-Za-z0-9_]*"
    r"|<[^<>\n]{1,60}>"
)
ENTITY_RE = re.compile(r"&(?:[a-zA-Z]+|#\d+);")
SENTENCE_SPLIT_RE = re.compile(r"(?<=[.!?\u2026])\s+")


def strip_mnemonics(text, other):
    """Removes menu mnemonics (_File, &Open, Фор&мат): a lone _ or & inside a
    token, unless the same token stands verbatim in the other side of the
    message, where it is a name (max_size, AT&T), not a mnemonic."""
    other_tokens = set(other.split())
    out = []
    for token in text.split(" "):
        for mark in ("_", "&"):
            if token.count(mark) == 1 and token not in other_tokens:
                i = token.index(mark)
                if i + 1 < len(token) and token[i + 1].isalpha():
                    token = token[:i] + token[i + 1:]
        out.append(token)
    return " ".join(out)


def clean_message(text, other=""):
    text = text.replace("\\n", " ").replace("\\t", " ")
    text = PLACEHOLDER_RE.sub(" ", text)
    text = ENTITY_RE.sub(" ", text)
    text = re.sub(r"\s+", " ", text).strip()
    return strip_mnemonics(text, re.sub(r"\s+", " ", other))


def sentences_of(text):
    text = re.sub(r"\s+", " ", text).strip()
    return [s for s in SENTENCE_SPLIT_RE.split(text) if s]


def word_of(token, lang):
    """The word a whitespace token holds once the punctuation around it is
    cut, or None when what is left is no plain word of the language (digits,
    hyphens, mixed scripts, code)."""
    token = token.translate(APOSTROPHE_FORMS)
    start, end = 0, len(token)
    while start < end and not token[start].isalnum():
        start += 1
    while end > start and not token[end - 1].isalnum():
        end -= 1
    core = token[start:end]
    if core and WORD_RE[lang].fullmatch(core):
        return core
    return None


def words_of_sentence(sentence, lang):
    """The words of a sentence that is mostly text of the language, else []."""
    tokens = sentence.split()
    words = [w for w in (word_of(t, lang) for t in tokens) if w]
    if not words or len(words) * 5 < len(tokens) * 3:
        return []
    return words


# --- groff (man pages) ----------------------------------------------------

GROFF_SPECIAL = {"em": "\u2014", "en": "\u2013", "lq": "\u201c", "rq": "\u201d", "aq": "'", "oq": "'",
                 "cq": "'", "dq": '"', "Fo": "\u00ab", "Fc": "\u00bb", "hy": "-", "bu": " "}
FONT_RE = re.compile(r"\\f(\[[^\]]*\]|\(..|.)")
PARAGRAPH_MACROS = {"PP", "P", "LP", "TP", "IP", "SH", "SS", "HP", "sp", "br", "RS", "RE", "TQ", "PD"}


def groff_line(line):
    """Text of one groff text line; words set in bold (commands, options,
    function names) are dropped, since they are names rather than prose."""
    line = re.sub(r"\\\((..)", lambda m: GROFF_SPECIAL.get(m.group(1), " "), line)
    line = re.sub(r"\\\[([^\]]*)\]", lambda m: GROFF_SPECIAL.get(m.group(1), " "), line)
    line = re.sub(r"\\\*(\(..|\[[^\]]*\]|.)", " ", line)
    line = re.sub(r"\\s[-+]?\d", "", line)
    line = line.replace("\\-", "-").replace("\\e", "\\").replace("\\ ", " ")
    line = re.sub(r"\\[&|^c%:]", "", line)
    out, bold, pos = [], False, 0
    for m in FONT_RE.finditer(line):
        if not bold:
            out.append(line[pos:m.start()])
        font = m.group(1).strip("[(")
        bold = font in ("B", "BI", "CB", "CW", "C")
        pos = m.end()
    if not bold:
        out.append(line[pos:])
    return re.sub(r"\\.", " ", "".join(out))


def man_paragraphs(source):
    paragraphs, current, skipping = [], [], False
    for line in source.splitlines():
        if line.startswith((".", "'")):
            macro = line[1:].split()[0] if line[1:].split() else ""
            if macro in ("nf", "EX", "TS", "EQ", "de"):
                skipping = True
            elif macro in ("fi", "EE", "TE", "EN", ".."):
                skipping = False
            if macro in PARAGRAPH_MACROS and current:
                paragraphs.append(" ".join(current))
                current = []
            continue
        if skipping:
            continue
        if not line.strip():
            if current:
                paragraphs.append(" ".join(current))
                current = []
            continue
        current.append(groff_line(line))
    if current:
        paragraphs.append(" ".join(current))
    return paragraphs


# --- info manuals ---------------------------------------------------------


def info_paragraphs(source):
    source = re.sub(r"\u2018[^\u2019\n]*\u2019", " ", source)  # quoted names: ‘ls’, ‘--all’
    source = re.sub(r"`[^'\n]*'", " ", source)
    paragraphs, current = [], []
    for line in source.splitlines():
        skip = (line.startswith(("\x1f", "File:", "* ", "Tag Table", "End Tag Table"))
                or line.startswith("     ") or re.fullmatch(r"[=*\-. ]+", line or "x") is not None)
        if skip or not line.strip():
            if current:
                paragraphs.append(" ".join(current))
                current = []
            continue
        current.append(line.strip())
    if current:
        paragraphs.append(" ".join(current))
    return paragraphs


# --- fortunes -------------------------------------------------------------


def fortune_paragraphs(source):
    out = []
    for entry in re.split(r"\n%\n", source):
        lines = [l for l in entry.splitlines() if not re.match(r"\s*--", l)]
        out.append(" ".join(l.strip() for l in lines))
    return out


# --- packages -------------------------------------------------------------


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def fetch_packages(work):
    """Downloads and unpacks every corpus package; returns {package: version}."""
    debs = os.path.join(work, "debs")
    os.makedirs(debs, exist_ok=True)
    have = {f.split("_")[0]: f for f in os.listdir(debs) if f.endswith(".deb")}
    missing = [p for p in ALL_PACKAGES if p not in have]
    if missing:
        if subprocess.run(["apt-get", "download", *missing], cwd=debs,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
            run(["apt-get", "update", "-qq"])
            run(["apt-get", "download", *missing], cwd=debs, stdout=subprocess.DEVNULL)
    have = {f.split("_")[0]: f for f in os.listdir(debs) if f.endswith(".deb")}
    versions = {}
    for p in ALL_PACKAGES:
        deb = os.path.join(debs, have[p])
        versions[p] = subprocess.run(["dpkg-deb", "-f", deb, "Version"], check=True, capture_output=True,
                                     text=True).stdout.strip()
        root = os.path.join(work, "root", p)
        stamp = os.path.join(root, ".unpacked-" + versions[p].replace(":", "_"))
        if not os.path.exists(stamp):
            run(["rm", "-rf", root])
            os.makedirs(root)
            run(["dpkg-deb", "-x", deb, root])
            open(stamp, "w").close()
    return versions


def files_under(root, sub):
    base = os.path.join(root, sub)
    found = []
    for dirpath, dirnames, filenames in os.walk(base):
        dirnames.sort()
        for f in sorted(filenames):
            path = os.path.join(dirpath, f)
            if not os.path.islink(path):
                found.append(path)
    return found


def read_text(path):
    data = open(path, "rb").read()
    if path.endswith(".gz"):
        data = gzip.decompress(data)
    return data.decode("utf-8", errors="replace")


def gather_sentences(work):
    """{lang: {sentence: (package, path)}}, each sentence kept once, in a fixed
    order (packages and files sorted; text order inside a file)."""
    sentences = {"en": {}, "ru": {}, "uk": {}}

    def add(lang, text, package, rel):
        for s in sentences_of(text):
            if s not in sentences[lang]:
                sentences[lang][s] = (package, rel)

    for p in ALL_PACKAGES:
        root = os.path.join(work, "root", p)
        for lang in ("ru", "uk"):
            for path in files_under(root, f"usr/share/locale/{lang}/LC_MESSAGES"):
                if not path.endswith(".mo"):
                    continue
                rel = os.path.relpath(path, root)
                with open(path, "rb") as f:
                    catalog = gettext.GNUTranslations(f)._catalog
                for key, translated in catalog.items():
                    msgid = key[0] if isinstance(key, tuple) else key
                    if not msgid or (isinstance(key, tuple) and key[1] != 0):
                        continue
                    add(lang, clean_message(translated, msgid), p, rel)
                    add("en", clean_message(msgid, translated), p, rel)
        for lang, sub in (("en", "usr/share/man"), ("ru", "usr/share/man/ru"), ("uk", "usr/share/man/uk")):
            for path in files_under(root, sub):
                rel = os.path.relpath(path, root)
                parts = rel.split("/")
                if lang == "en" and not parts[3].startswith("man"):
                    continue  # a translated page
                if not path.endswith(".gz"):
                    continue
                for para in man_paragraphs(read_text(path)):
                    add(lang, para, p, rel)
        for path in files_under(root, "usr/share/info"):
            rel = os.path.relpath(path, root)
            for para in info_paragraphs(read_text(path)):
                add("en", para, p, rel)
        for path in files_under(root, "usr/share/games/fortunes/ru"):
            if path.endswith(".dat"):
                continue
            rel = os.path.relpath(path, root)
            for para in fortune_paragraphs(read_text(path)):
                add("ru", para, p, rel)
    return sentences


def sample_occurrences(sentences, lang, size, seed):
    """A uniform sample of the word occurrences of all kept sentences, so that
    every word comes as often as it occurs; with its source, in sample order."""
    pool = []
    for sentence, source in sentences.items():
        for w in words_of_sentence(sentence, lang):
            pool.append((w, source))
    picks = random.Random(f"{seed}-{lang}").sample(range(len(pool)), min(size, len(pool)))
    return [pool[i] for i in picks], len(pool)


def sample_runs(sentences, lang, size, seed):
    """A uniform sample of the places where a one-letter word stands right
    before a word of two letters or more, nothing between them but a space:
    (one-letter word, next word, source), in sample order."""
    pool = []
    for sentence, source in sentences.items():
        tokens = sentence.split()
        if not words_of_sentence(sentence, lang):
            continue
        for first, second in zip(tokens, tokens[1:]):
            if len(first) != 1 or word_of(first, lang) != first:
                continue
            word = word_of(second, lang)
            if word and len(word) >= 2 and second.startswith(word):
                pool.append((first, word, source))
    picks = random.Random(f"{seed}-{lang}-runs").sample(range(len(pool)), min(size, len(pool)))
    return [pool[i] for i in picks]


# --- misspellings ---------------------------------------------------------


def codespell_pairs(work):
    path = os.path.join(work, "root", "codespell", "usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt")
    pairs = {}
    for line in open(path, encoding="utf-8"):
        wrong, _, right = line.rstrip("\n").partition("->")
        if "," in right:
            continue  # several candidates, or a reason: no one right answer
        if WORD_RE["en"].fullmatch(wrong) and WORD_RE["en"].fullmatch(right) and wrong.lower() != right.lower():
            pairs.setdefault(wrong, right)
    return list(pairs.items())


def autocorrect_pairs(work, locale, lang):
    root = os.path.join(work, "root", "libreoffice-common")
    path = os.path.join(root, f"usr/lib/libreoffice/share/autocorr/acor_{locale}.dat")
    ns = "{http://openoffice.org/2001/block-list}"
    tree = ET.fromstring(zipfile.ZipFile(path).read("DocumentList.xml"))
    pairs = {}
    for block in tree:
        wrong, right = block.get(ns + "abbreviated-name"), block.get(ns + "name")
        if not wrong or not right:
            continue
        wrong, right = wrong.translate(APOSTROPHE_FORMS), right.translate(APOSTROPHE_FORMS)
        if WORD_RE[lang].fullmatch(wrong) and WORD_RE[lang].fullmatch(right) and wrong.lower() != right.lower():
            pairs.setdefault(wrong, right)
    return list(pairs.items())


def build(work, size=SAMPLE_SIZE, seed=SEED):
    """Writes corpus/{en,ru,uk}.tsv (word, package, file), corpus/{en,ru,uk}-runs.tsv
    (one-letter word, next word, package, file), corpus/misspellings-*.tsv
    and corpus/manifest.json under work; returns the manifest."""
    versions = fetch_packages(work)
    sentences = gather_sentences(work)
    out = os.path.join(work, "corpus")
    os.makedirs(out, exist_ok=True)
    manifest = {"seed": seed, "packages": versions, "languages": {}, "misspellings": {}}
    for lang in ("en", "ru", "uk"):
        sample, pool = sample_occurrences(sentences[lang], lang, size, seed)
        with open(os.path.join(out, f"{lang}.tsv"), "w", encoding="utf-8") as f:
            for word, (package, rel) in sample:
                f.write(f"{word}\t{package}\t{rel}\n")
        by_package = {}
        for _, (package, _) in sample:
            by_package[package] = by_package.get(package, 0) + 1
        manifest["languages"][lang] = {"sentences": len(sentences[lang]), "occurrences": pool,
                                       "sampled": len(sample), "sampled_by_package": dict(sorted(by_package.items()))}
    for lang in ("en", "ru", "uk"):
        runs = sample_runs(sentences[lang], lang, RUNS_SIZE, seed)
        with open(os.path.join(out, f"{lang}-runs.tsv"), "w", encoding="utf-8") as f:
            for first, word, (package, rel) in runs:
                f.write(f"{first}\t{word}\t{package}\t{rel}\n")
        manifest["languages"][lang]["runs"] = len(runs)
    lists = {"en-codespell": codespell_pairs(work), "en-libreoffice": autocorrect_pairs(work, "en-US", "en"),
             "ru-libreoffice": autocorrect_pairs(work, "ru-RU", "ru")}
    for name, pairs in lists.items():
        with open(os.path.join(out, f"misspellings-{name}.tsv"), "w", encoding="utf-8") as f:
            for wrong, right in pairs:
                f.write(f"{wrong}\t{right}\n")
        manifest["misspellings"][name] = len(pairs)
    with open(os.path.join(out, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=1, sort_keys=True)
    return manifest
