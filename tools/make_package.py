#!/usr/bin/env python3
"""Packs the files a user downloads so that the same files give the same bytes,
whoever builds them, wherever and whenever, and writes SHA256SUMS beside.

    make_package.py zip OUTPUT.zip FOLDER SOURCE_DIR FILE...
    make_package.py deb OUTPUT.deb STAGE_DIR CONTROL SOURCE_DIR [--move FROM=TO]...

zip: the FILEs go into FOLDER/ of the archive, in the order of their names,
each with the same time and attributes. deb: the tree STAGE_DIR (an install)
becomes the data of a Debian package whose control file is CONTROL (less
Installed-Size, which is added); --move renames a directory of the stage
first (an install's lib/fcitx5 to the one Debian's Fcitx5 reads). Owners are
root, modes 0755 for directories and 0644 for files, times all the same.

That one time is SOURCE_DATE_EPOCH when it is set, otherwise the time of the
commit SOURCE_DIR is checked out at, otherwise 1980-01-01 (the earliest a
zip can hold). SHA256SUMS, in the output's folder, lists the package and,
for the zip, every file in it as it lies once unpacked there: `sha256sum -c
SHA256SUMS` checks them. Standard library, git and dpkg-deb only.
"""

from __future__ import annotations

import hashlib
import os
import shutil
import subprocess
import sys
import time
import zipfile
from pathlib import Path

EARLIEST_ZIP_TIME = 315532800  # 1980-01-01 00:00:00 UTC


def source_date_epoch(source_dir: Path) -> int:
    given = os.environ.get("SOURCE_DATE_EPOCH", "").strip()
    if given:
        return max(int(given), EARLIEST_ZIP_TIME)
    try:
        commit = subprocess.run(["git", "-C", str(source_dir), "log", "-1", "--format=%ct"], check=True,
                                capture_output=True, text=True).stdout.strip()
        return max(int(commit), EARLIEST_ZIP_TIME)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return EARLIEST_ZIP_TIME


def sha256(path: Path) -> str:
    digest = hashlib.sha256()
    with path.open("rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def write_beside(path: Path, data: bytes) -> None:
    # Written beside and renamed: a build stopped half-way leaves no half file
    # that a later build would take for finished.
    partial = path.with_name(path.name + ".partial")
    partial.write_bytes(data)
    partial.replace(path)


def write_sums(folder: Path, entries: list[tuple[str, str]]) -> None:
    write_beside(folder / "SHA256SUMS", "".join(f"{digest}  {name}\n" for name, digest in entries).encode())


def make_zip(output: Path, folder: str, source_dir: Path, files: list[Path]) -> None:
    epoch = source_date_epoch(source_dir)
    files = sorted(files, key=lambda p: p.name)
    sums = [(f"{folder}/{path.name}", sha256(path)) for path in files]
    # What the zip was last packed from: the same again packs nothing.
    inputs = output.with_name(output.name + ".inputs")
    recipe = f"{epoch}\n" + "".join(f"{digest}  {name}\n" for name, digest in sums)
    if output.is_file() and inputs.is_file() and inputs.read_text() == recipe:
        return
    # DOS times have no zone: the epoch is read in UTC, so the zone of the
    # machine that packs does not matter.
    stamp = time.gmtime(epoch)[:6]
    partial = output.with_name(output.name + ".partial")
    with zipfile.ZipFile(partial, "w") as archive:
        for path, (name, _) in zip(files, sums):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, for the mode below
            info.external_attr = (0o100644 << 16) | 0x20  # rw-r--r--, FILE_ATTRIBUTE_ARCHIVE
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, path.read_bytes(), compresslevel=9)
    partial.replace(output)
    write_sums(output.parent, [(output.name, sha256(output))] + sums)
    write_beside(inputs, recipe.encode())


def make_deb(output: Path, stage: Path, control: Path, source_dir: Path, moves: list[str]) -> None:
    epoch = source_date_epoch(source_dir)
    for move in moves:
        old, new = (stage / part.strip("/") for part in move.split("=", 1))
        if old.is_dir():
            new.parent.mkdir(parents=True, exist_ok=True)
            old.rename(new)
            # Directories the move emptied are not part of the package.
            for parent in old.parents:
                if parent == stage or any(parent.iterdir()):
                    break
                parent.rmdir()
    debian = stage / "DEBIAN"
    shutil.rmtree(debian, ignore_errors=True)
    files = sorted(p for p in stage.rglob("*") if p.is_file() or p.is_symlink())
    # Installed-Size as dpkg-gencontrol counts it: KiB, one a directory.
    kib = sum((p.stat().st_size + 1023) // 1024 for p in files) + sum(1 for p in stage.rglob("*") if p.is_dir())
    debian.mkdir()
    text = control.read_text().rstrip("\n") + f"\nInstalled-Size: {kib}\n"
    (debian / "control").write_text(text)
    (debian / "md5sums").write_text("".join(
        f"{hashlib.md5(p.read_bytes()).hexdigest()}  {p.relative_to(stage).as_posix()}\n" for p in files))
    # The build's umask and clock decide nothing.
    for path in [stage, *stage.rglob("*")]:
        if path.is_symlink():
            continue
        path.chmod(0o755 if path.is_dir() else 0o644)
        os.utime(path, (epoch, epoch))
    partial = output.with_name(output.name + ".partial")
    environment = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
    subprocess.run(["dpkg-deb", "--root-owner-group", "-Zgzip", "-z9", "--build", str(stage), str(partial)],
                   check=True, env=environment, stdout=subprocess.DEVNULL)
    partial.replace(output)
    write_sums(output.parent, [(output.name, sha256(output))])


def main(argv: list[str]) -> int:
    if len(argv) >= 5 and argv[1] == "zip":
        make_zip(Path(argv[2]), argv[3], Path(argv[4]), [Path(f) for f in argv[5:]])
        return 0
    if len(argv) >= 6 and argv[1] == "deb":
        moves = [argv[i + 1] for i in range(6, len(argv) - 1) if argv[i] == "--move"]
        make_deb(Path(argv[2]), Path(argv[3]), Path(argv[4]), Path(argv[5]), moves)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
