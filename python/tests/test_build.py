"""The package's own build backend: what a wheel holds and its RECORD."""

import base64
import hashlib
import os
import sys
import zipfile

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "build_backend"))
import brevanote_build  # noqa: E402

import brevanote  # noqa: E402


def test_the_versions_agree():
    assert brevanote_build._project()["version"] == brevanote.__version__


@pytest.mark.parametrize("platform,inside", [(None, None), ("manylinux_2_34_x86_64", "libBrevanote.so.0"),
                                             ("win_amd64", "Brevanote.dll"), ("win32", "Brevanote.dll")])
def test_a_wheel_records_every_file_it_holds(tmp_path, platform, inside):
    library = tmp_path / "library"
    library.write_bytes(b"\x7fELF or MZ, as built")
    name = brevanote_build.build(str(tmp_path / "out"), str(library) if platform else None, platform)
    assert name == f"brevanote-{brevanote.__version__}-py3-none-{platform or 'any'}.whl"
    with zipfile.ZipFile(tmp_path / "out" / name) as wheel:
        info = f"brevanote-{brevanote.__version__}.dist-info"
        record = wheel.read(f"{info}/RECORD").decode().splitlines()
        assert record[-1] == f"{info}/RECORD,,"
        listed = {}
        for line in record[:-1]:
            path, digest, size = line.split(",")
            data = wheel.read(path)
            assert digest == "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
            assert int(size) == len(data)
            listed[path] = data
        assert set(listed) | {f"{info}/RECORD"} == set(wheel.namelist())
        assert "brevanote/toaster.py" in listed and not any("tests" in path for path in listed)
        assert (f"brevanote/{inside}" in listed) == bool(platform)
        assert f"Tag: py3-none-{platform or 'any'}" in listed[f"{info}/WHEEL"].decode()
        assert f"Root-Is-Purelib: {'false' if platform else 'true'}" in listed[f"{info}/WHEEL"].decode()
        assert listed[f"{info}/METADATA"].decode().startswith("Metadata-Version: 2.1\nName: brevanote\n")
