#!/usr/bin/python3
"""scripts/make-corpus: the split, the pins and the check against the manifest, without the
packages: those parts are run on small fakes."""

import dataclasses
import importlib.machinery
import importlib.util
import pathlib
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
loader = importlib.machinery.SourceFileLoader("make_corpus", str(ROOT / "scripts/make-corpus"))
spec = importlib.util.spec_from_loader("make_corpus", loader)
corpus = importlib.util.module_from_spec(spec)
loader.exec_module(corpus)


def fake_deb(debs, package, version):
    """A package with nothing in it but its control file."""
    with tempfile.TemporaryDirectory() as work:
        control = pathlib.Path(work) / "DEBIAN/control"
        control.parent.mkdir()
        control.write_text(f"Package: {package}\nVersion: {version}\nArchitecture: all\n"
                           "Maintainer: nobody <nobody@example.org>\nDescription: a test\n")
        subprocess.run(["dpkg-deb", "--build", work, str(debs / f"{package}_{version}_all.deb")],
                       check=True, capture_output=True)


class Pins(unittest.TestCase):
    def test_the_pinned_version_is_used_of_several_cached_and_a_missing_one_stops_the_cut(self):
        with tempfile.TemporaryDirectory() as work:
            debs = pathlib.Path(work)
            for version in ["1.0-1", "1.2-1"]:
                fake_deb(debs, "sonavex-fake-sounds", version)
            cases = [({"sonavex-fake-sounds": "1.0-1"}, "1.0-1"),
                     ({"sonavex-fake-sounds": "1.2-1"}, "1.2-1"),
                     ({}, "1.2-1")]  # no pin: the newest cached
            for pins, expected in cases:
                chosen = corpus.fetch(["sonavex-fake-sounds"], pins, debs, update=False)
                self.assertEqual(chosen["sonavex-fake-sounds"][0], expected)
                self.assertIn(expected, chosen["sonavex-fake-sounds"][1].name)
            with self.assertRaises(SystemExit) as stop:
                corpus.fetch(["sonavex-fake-sounds"], {"sonavex-fake-sounds": "0.9-1"}, debs,
                             update=False)
            self.assertIn("0.9-1 is pinned", str(stop.exception.code))

    def test_a_cut_that_differs_from_the_manifest_is_named(self):
        row = {c: "x" for c in corpus.COLUMNS} | {"folder": "noise", "group": "rain",
                                                  "name": "autumn", "sha256": "aa"}
        key = ("noise", "rain", "autumn")
        self.assertEqual(corpus.differences({key: row}, [row]), [])
        changed = row | {"sha256": "bb"}
        (fault,) = corpus.differences({key: row}, [changed])
        self.assertIn("noise/rain--autumn: sha256 aa in the manifest, bb cut", fault)
        self.assertIn("is not in the manifest", corpus.differences({}, [row])[0])
        self.assertIn("no longer cut", corpus.differences({key: row}, [])[0])


class Split(unittest.TestCase):
    def test_the_committed_split_is_sound(self):
        pieces = list(corpus.song_pieces()) + list(corpus.noise_pieces())
        speech = [corpus.Piece("speech", "voices", f"v{i}", (), half, f"voices:{i}")
                  for i, half in enumerate(["tune", "report"] * 6)]
        corpus.check_split(pieces + speech)  # stops if unsound

    def test_a_shared_source_too_few_recordings_or_a_reserved_package_are_refused(self):
        speech = [corpus.Piece("speech", "voices", f"v{i}", (), half, f"voices:{i}")
                  for i, half in enumerate(["tune", "report"] * 6)]
        noise = [corpus.Piece("noise", "rain", f"r{i}", (), half, f"rain:{i}")
                 for i, half in enumerate(["tune", "report"] * 2)]
        corpus.check_split(speech + noise)
        shared = dataclasses.replace(speech[0], half="report", name="again")
        reserved = dataclasses.replace(noise[0], clips=(corpus.Clip("alsa-utils", "a.wav"),))
        for pieces, reason in [(speech + noise + [shared], "voices:0 lies in both halves"),
                               (speech + noise[1:], "the tune half has 1 recordings of rain"),
                               (speech[2:] + noise, "the tune half has 5 speakers"),
                               (speech + noise[1:] + [reserved], "which the independent check")]:
            with self.assertRaises(SystemExit) as stop:
                corpus.check_split(pieces)
            self.assertIn(reason, str(stop.exception.code))


if __name__ == "__main__":
    unittest.main()
