"""The package's build backend (PEP 517), with the standard library alone:
pip builds the pure wheel from the sdist or the tree with it, offline, and
scripts/package makes the platform wheels, each with the library inside,
through its command line:

    python3 brevanote_build.py wheel OUT [--library FILE --platform TAG]
    python3 brevanote_build.py sdist OUT

A wheel is a zip of the package and its .dist-info (METADATA, WHEEL, the
licence and RECORD, which lists every file's sha256 and size). Entries are
sorted and dated SOURCE_DATE_EPOCH (else 1980), so that the same files make
the same wheel.
"""

import base64
import gzip
import hashlib
import io
import os
import re
import sys
import tarfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.dirname(HERE)  # python/ in the repository, the top of an sdist
PACKAGE = "brevanote"


def _project():
    """The [project] table's plain strings and classifiers of pyproject.toml
    (all that this backend reads of it)."""
    text = open(os.path.join(TREE, "pyproject.toml"), encoding="utf-8").read()
    table = text.split("[project]", 1)[1].split("\n[", 1)[0]
    fields = dict(re.findall(r'^([\w-]+) = "(.*)"$', table, re.M))
    fields["classifiers"] = re.findall(r'^\s+"(.*)",$', table.split("classifiers", 1)[1].split("]", 1)[0], re.M)
    return fields


def _license_file():
    for folder in (TREE, os.path.dirname(TREE)):
        path = os.path.join(folder, "LICENSE")
        if os.path.exists(path):
            return path
    raise FileNotFoundError("LICENSE")


def _metadata():
    project = _project()
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {project['version']}",
             f"Summary: {project['description']}", "License: MIT", f"Requires-Python: {project['requires-python']}"]
    lines += [f"Classifier: {c}" for c in project["classifiers"]]
    lines += ["Description-Content-Type: text/markdown", ""]
    readme = open(os.path.join(TREE, "README.md"), encoding="utf-8").read()
    return "\n".join(lines) + "\n" + readme


def _package_files():
    folder = os.path.join(TREE, PACKAGE)
    return sorted(f"{PACKAGE}/{name}" for name in os.listdir(folder) if name.endswith(".py"))


def _stamp():
    # Zip dates start in 1980.
    return max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)


def _date():
    return time.gmtime(_stamp())[:6]


def _digest(data):
    return base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()


def _wheel_name(platform):
    project = _project()
    return f"{project['name']}-{project['version']}-py3-none-{platform}.whl"


def build(out, library=None, platform=None):
    """Writes the wheel into the folder out and returns its file name: pure
    (py3-none-any) without a library, else with the library beside the
    package under the platform's tag."""
    if (library is None) != (platform is None):
        raise ValueError("a platform wheel needs both the library and its platform tag")
    project = _project()
    info = f"{project['name']}-{project['version']}.dist-info"
    files = [(name, open(os.path.join(TREE, name), "rb").read(), 0o644) for name in _package_files()]
    if library is not None:
        inside = "Brevanote.dll" if platform.startswith("win") else "libBrevanote.so.0"
        files.append((f"{PACKAGE}/{inside}", open(library, "rb").read(), 0o755))
    tag = f"py3-none-{platform or 'any'}"
    wheel = (f"Wheel-Version: 1.0\nGenerator: brevanote_build\n"
             f"Root-Is-Purelib: {'false' if library else 'true'}\nTag: {tag}\n")
    files += [(f"{info}/METADATA", _metadata().encode(), 0o644), (f"{info}/WHEEL", wheel.encode(), 0o644),
              (f"{info}/LICENSE", open(_license_file(), "rb").read(), 0o644)]
    record = "".join(f"{name},sha256={_digest(data)},{len(data)}\n" for name, data, _ in files)
    files.append((f"{info}/RECORD", (record + f"{info}/RECORD,,\n").encode(), 0o644))
    name = _wheel_name(platform or "any")
    os.makedirs(out, exist_ok=True)
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as archive:
        for path, data, mode in files:
            entry = zipfile.ZipInfo(path, _date())
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data)
    return name


def build_sdist_into(out):
    project = _project()
    top = f"{project['name']}-{project['version']}"
    name = f"{top}.tar.gz"
    members = [("PKG-INFO", _metadata().encode())]
    for path in ["pyproject.toml", "README.md", "build_backend/brevanote_build.py"] + _package_files():
        members.append((path, open(os.path.join(TREE, path), "rb").read()))
    members.append(("LICENSE", open(_license_file(), "rb").read()))
    os.makedirs(out, exist_ok=True)
    stamp = _stamp()
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.PAX_FORMAT) as archive:
        for path, data in sorted(members):
            entry = tarfile.TarInfo(f"{top}/{path}")
            entry.size, entry.mode, entry.mtime = len(data), 0o644, stamp
            archive.addfile(entry, io.BytesIO(data))
    with open(os.path.join(out, name), "wb") as file:
        with gzip.GzipFile(fileobj=file, mode="wb", mtime=stamp, filename="") as packed:
            packed.write(raw.getvalue())
    return name


# PEP 517 hooks. Built by pip, the wheel is the pure one: the library comes
# from BREVANOTE_LIBRARY or the system.
def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    return build(wheel_directory)


def build_sdist(sdist_directory, config_settings=None):
    return build_sdist_into(sdist_directory)


def main(arguments):
    kind, out, *rest = arguments
    options = dict(zip(rest[0::2], rest[1::2]))
    if kind == "sdist":
        print(build_sdist_into(out))
    else:
        print(build(out, options.get("--library"), options.get("--platform")))


if __name__ == "__main__":
    main(sys.argv[1:])
