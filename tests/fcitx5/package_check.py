#!/usr/bin/env python3
"""Checks the Linux package: its control data, its files and SHA256SUMS.

    package_check.py klavorant-fcitx5_VERSION_amd64.deb FCITX_LIBDIR
"""

from __future__ import annotations

import hashlib
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def main() -> int:
    deb, libdir = Path(sys.argv[1]), sys.argv[2].strip("/")
    if not (Path("/") / libdir / "fcitx5" / "libdbusfrontend.so").is_file():
        print(f"/{libdir}/fcitx5 is not where this system's Fcitx5 keeps its addons")
        return 1
    if not deb.is_file():
        print(f"{deb} is missing: build it with `cmake --build --preset native --target package_deb`")
        return 1
    problems = []
    version = re.match(r"klavorant-fcitx5_(.+)_amd64\.deb$", deb.name).group(1)
    info = subprocess.run(["dpkg-deb", "-I", str(deb)], check=True, capture_output=True, text=True).stdout
    fields = dict(re.findall(r"^ (\S+): (.*)$", info, re.M))
    for name, want in (("Package", "klavorant-fcitx5"), ("Version", version), ("Architecture", "amd64")):
        if fields.get(name) != want:
            problems.append(f"{name}: {fields.get(name)!r}, want {want!r}")
    depends = [d.strip() for d in fields.get("Depends", "").split(",")]
    if "fcitx5 (>= 5.0.21)" not in depends:
        problems.append(f"Depends lacks fcitx5 of Debian 12: {depends}")
    for field in ("Maintainer", "Description"):
        if not fields.get(field):
            problems.append(f"no {field}")

    listing = subprocess.run(["dpkg-deb", "-c", str(deb)], check=True, capture_output=True, text=True).stdout
    files = {line.split()[-1].lstrip(".") for line in listing.splitlines() if not line.startswith("d")}
    want_files = {f"/{libdir}/fcitx5/libklavorant.so", "/usr/share/fcitx5/addon/klavorant.conf",
                  "/usr/share/doc/klavorant-fcitx5/NOTICE.md"}
    if files != want_files:
        problems.append(f"files: {sorted(files)}, want {sorted(want_files)}")

    with tempfile.TemporaryDirectory() as root:
        subprocess.run(["dpkg-deb", "-x", str(deb), root], check=True)
        conf = (Path(root) / "usr/share/fcitx5/addon/klavorant.conf").read_text()
        for line in ("Type=SharedLibrary", "Library=libklavorant", "Category=Module", "OnDemand=False",
                     f"Version={version}"):
            if line not in conf.splitlines():
                problems.append(f"klavorant.conf lacks {line}")
        library = Path(root) / libdir / "fcitx5/libklavorant.so"
        symbols = subprocess.run(["nm", "-D", "--defined-only", str(library)], check=True, capture_output=True,
                                 text=True).stdout
        if "fcitx_addon_factory_instance" not in symbols:
            problems.append("the library exports no addon factory")

    # SHA256SUMS beside the package, in sha256sum's form.
    sums = deb.parent / "SHA256SUMS"
    want_sums = f"{hashlib.sha256(deb.read_bytes()).hexdigest()}  {deb.name}\n"
    if not sums.is_file() or sums.read_text() != want_sums:
        problems.append(f"{sums} is not {want_sums!r}")

    for problem in problems:
        print(problem)
    print(f"{deb.name}: {len(files)} files, Depends: {fields.get('Depends')}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
