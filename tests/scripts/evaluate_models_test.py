#!/usr/bin/python3
"""scripts/evaluate-models on a tiny corpus made here, so that the evaluation cannot rot.

    evaluate_models_test.py BUILD

BUILD is a release build with sonavex-evaluate-models. The corpus is cut from the recordings of
tests/data (two songs, two stretches of speech) and two noises made here, 3 s each: too little to
judge the models on, enough to run every table and every gate end to end.
"""

import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
DATA = ROOT / "tests/data"
RATE = 48000
SECONDS = 3
BUILD = None


def write_flac(samples, path):
    raw = np.ascontiguousarray(np.atleast_2d(samples).T, dtype="<f4").tobytes()
    channels = np.atleast_2d(samples).shape[0]
    subprocess.run(["sox", "-t", "raw", "-e", "float", "-b", "32", "-r", str(RATE), "-c",
                    str(channels), "-", "-b", "24", str(path)], input=raw, check=True)


def cut(source, start, path):
    subprocess.run(["sox", str(source), "-b", "24", str(path), "trim", str(start), str(SECONDS)],
                   check=True)


def make_corpus(folder):
    """Pieces of every folder, all in the report half, and the manifest that lists them."""
    for sub in ["songs", "speech", "noise"]:
        (folder / sub).mkdir(parents=True)
    rows = []
    for name in ["brokenlight", "desert3"]:
        cut(DATA / f"song-{name}.flac", 4, folder / f"songs/tests--{name}.flac")
        rows.append(("songs", "tests", name))
    for name, start in [("first", 0), ("second", 6)]:
        cut(DATA / "speech.flac", start, folder / f"speech/tests--{name}.flac")
        rows.append(("speech", "tests", name))
    random = np.random.default_rng(5)
    frames = SECONDS * RATE
    t = np.arange(frames) / RATE
    # A hum with its harmonics over a little noise, and noise that swells and dies down.
    hum = sum(np.sin(2 * np.pi * 50 * k * t) / k for k in range(1, 6)) + 0.1 * random.standard_normal(frames)
    gusts = np.cumsum(random.standard_normal(frames)) * (1.5 + np.sin(3 * t))
    gusts -= np.convolve(gusts, np.ones(4801) / 4801, mode="same")
    for kind, noise in [("engine", hum), ("wind", gusts)]:
        write_flac(0.5 * noise / np.max(np.abs(noise)), folder / f"noise/{kind}--made.flac")
        rows.append(("noise", kind, "made"))
    (folder / "MANIFEST.tsv").write_text("# a tiny corpus for the evaluation's test\n"
                                         "folder\tgroup\tname\thalf\n" +
                                         "".join(f"{f}\t{g}\t{n}\treport\n" for f, g, n in rows))


class EvaluateModels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.folder = pathlib.Path(cls.work.name)
        make_corpus(cls.folder / "corpus")
        cls.reference = cls.folder / "reference.tsv"
        cls.first = cls.evaluate("--write-reference", "--reference", str(cls.reference))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    @classmethod
    def evaluate(cls, *arguments):
        return subprocess.run([str(ROOT / "scripts/evaluate-models"), "--corpus-folder",
                               str(cls.folder / "corpus"), "--half", "report", "--build",
                               str(BUILD), "--jobs", "2"] + list(arguments),
                              capture_output=True, text=True)

    def test_prints_every_table_and_fails_exactly_where_a_row_misses(self):
        out = self.first.stdout
        for title in ["denoise-general (id 48)", "de-wind (id 39)", "the older de-wind",
                      "The programme classifier", "Verdict"]:
            self.assertIn(f"### {title}", out)
        tables = out.split("### Verdict")[0]
        bold = len(re.findall(r"\*\*[^*|]+\*\*", tables))
        misses = out.count("- misses what is wanted:")
        self.assertEqual(bold, misses, out)
        self.assertEqual(self.first.returncode, 1 if misses else 0, self.first.stderr)
        self.assertTrue(self.reference.exists())

    def test_a_figure_more_than_half_a_decibel_below_the_reference_fails_the_run(self):
        lines = self.reference.read_text().splitlines()
        row = next(i for i, l in enumerate(lines) if l.startswith("denoise-general\tclean speech"))
        model, name, worst, mean = lines[row].split("\t")
        lines[row] = "\t".join([model, name, f"{float(worst) + 1:.2f}", mean])
        raised = self.folder / "raised.tsv"
        raised.write_text("\n".join(lines) + "\n")
        run = self.evaluate("--reference", str(raised), "--models", "denoise-general",
                            "--no-peer")
        fallen = [l for l in run.stdout.splitlines() if "below the reference:" in l]
        self.assertEqual(len(fallen), 1, run.stdout)
        self.assertIn("clean speech, SI-SDR, worst", fallen[0])
        self.assertEqual(run.returncode, 1)

    def test_the_shipped_value_given_as_an_override_changes_no_figure(self):
        run = self.evaluate("--reference", str(self.reference), "--models", "denoise-general,de-wind",
                            "--no-peer", "--set", "pause-over-quiet-noise=12", "--set",
                            "wind.quantile=0.2")
        self.assertIn("pause-over-quiet-noise=12 (shipped 12)", run.stdout)
        self.assertIn("wind.quantile=0.2 (shipped 0.2)", run.stdout)
        def cells(text):
            # The row and this build's figures; a miss against speexdsp, left out here, is bold.
            rows = [l.replace("**", "") for l in text.splitlines()
                    if l.startswith("| ") and not l.startswith("| |")]
            return [r.split(" | ")[:2] for r in rows]
        before = cells(self.first.stdout)
        for row in cells(run.stdout):
            self.assertIn(row, before)
        self.assertEqual(run.returncode, 1 if "misses what is wanted" in run.stdout else 0)

    def test_an_unknown_constant_is_refused_before_anything_runs(self):
        run = self.evaluate("--set", "wind.no-such-constant=1")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("no model has a constant named wind.no-such-constant", run.stderr)


if __name__ == "__main__":
    BUILD = pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main()
