#!/usr/bin/env python3
"""Rewrites the parts of the documentation that come from the built library.

A part stands between "<!-- parameters: NAME -->", "<!-- probe: NAME -->", "<!-- figures: MODEL -->",
"<!-- effects -->" or "<!-- endings -->" and "<!-- end -->". The probe's lines are what the example
host finds when it tries the effect, and the endings what it measures of how each effect's stream
ends; a model's figures are those of the report half that scripts/evaluate-models keeps in
scripts/evaluation-reference.tsv. With --check nothing is written, and a stale part is an error.
"""

import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HOST = ROOT / "build/release/bin/sonavex-host"
TABLE = re.compile(
    r"(<!-- (?:(parameters|probe|figures): (\S+)|(effects|endings)) -->\n).*?(<!-- end -->)",
    re.DOTALL)
REFERENCE = ROOT / "scripts/evaluation-reference.tsv"
# Settings under which an effect's ending is measured, where at its defaults it holds nothing.
ENDING_SETTINGS = {
    "pitch-shift": ["step=3"],
    "time-stretch": ["speed=0.5"],
    "tailor": ["tempo=0.5"],
    "voice-changer": ["fine-pitch=1", "robot=1"],
}


def host_lines(*arguments):
    return subprocess.check_output([HOST, *arguments], text=True).splitlines()


def effects():
    return [line.split(maxsplit=2) for line in host_lines("list")]


def effect_table():
    rows = [f"| {id_} | [{name}](docs/effects.md#{name}-id-{id_}) | {summary} |"
            for id_, name, summary in effects()]
    return ["| Id | Name | Does |", "|--:|---|---|", *rows]


def parameter_table(effect):
    # The host's own options are listed without an index.
    found = (re.fullmatch(r" *(\d+) +(\S+) +(.*)", line) for line in host_lines("info", effect))
    rows = [f"| {match[1]} | `{match[2]}` | {match[3].removesuffix(' (handled by this host)')} |"
            for match in found if match]
    return ["| Index | Name | Values |", "|--:|---|---|", *rows] if rows else ["No parameters."]


def probe_lines(effect):
    # "Samples: float (...)" becomes "- **Samples:** float (...)".
    found = (line.split(": ", 1) for line in host_lines("probe", effect))
    return [f"- **{key}:** {value}." for key, value in found]


def figure_table(model):
    rows = [line.split("\t") for line in REFERENCE.read_text().splitlines()
            if line and not line.startswith("#")][1:]
    def cell(row, value):
        if "level" in row:
            return f"{float(value):+.2f}"
        return f"{float(value):+.1f}" if ", gain" in row else f"{float(value):.1f}"
    cells = [f"| {row} | {cell(row, worst)} | {cell(row, mean)} |"
             for name, row, worst, mean in rows if name == model]
    return ["| Report half, in dB | Worst | Mean |", "|---|--:|--:|", *cells]


def probe_all(names):
    # The probes are independent and mostly wait on single-threaded effects.
    with ThreadPoolExecutor(max_workers=4) as pool:
        return dict(zip(names, pool.map(probe_lines, names)))


def ending_of(effect):
    settings = [part for setting in ENDING_SETTINGS.get(effect, []) for part in ("--set", setting)]
    return dict(line.split(": ", 1) for line in host_lines("ending", effect, *settings))


def names_text(names):
    return ", ".join(names[:-1]) + " and " + names[-1] if len(names) > 1 else "".join(names)


def endings_table(names):
    with ThreadPoolExecutor(max_workers=4) as pool:
        endings = dict(zip(names, pool.map(ending_of, names)))
    rows, plain, silent, own = [], [], [], []
    for name, ending in endings.items():
        ended_by = ending["Ended by"]
        if "Ending gives" not in ending:
            (silent if "no audio" in ended_by else own).append(name)
        elif ended_by == "nothing" and ending["Ending gives"] == "0 / 0 frames" and \
                ending["Lost"] == "nothing":
            plain.append(name)
        else:
            settings = ", ".join(f"`{setting}`" for setting in ENDING_SETTINGS.get(name, []))
            effect = f"{name} ({settings})" if settings else name
            level = ending["Last 100 ms"].removesuffix(" against a longer stream")
            rows.append(f"| {effect} | {ended_by} | {ending['Ending gives']} | {level} | "
                        f"{ending['Lost']} |")
    return ["| Effect | Ended by | Ending gives, 48 / 8 kHz | Last 100 ms against a longer stream "
            "| Lost |", "|---|---|---|---|---|", *rows, "",
            f"Nothing is held back by {names_text(plain)}: a plain last block ends them.", "",
            f"{names_text(own).capitalize()} make a signal of their own, and {names_text(silent)} "
            "give no audio."]


def refreshed(match, probes, endings):
    if match[2] == "parameters":
        lines = parameter_table(match[3])
    elif match[2] == "probe":
        lines = probes[match[3]]
    elif match[2] == "figures":
        lines = figure_table(match[3])
    elif match[4] == "endings":
        lines = endings
    else:
        lines = effect_table()
    return match[1] + "\n" + "\n".join(lines) + "\n\n" + match[5]


def main():
    manual = (ROOT / "docs/effects.md").read_text()
    names = [name for _, name, _ in effects()]
    problems = [f"docs/effects.md has no {part} for {name}" for name in names
                for part in ("parameters", "probe") if f"<!-- {part}: {name} -->" not in manual]
    probes = probe_all(names)
    endings = endings_table(names)
    for file in (ROOT / "README.md", ROOT / "docs/effects.md"):
        text = file.read_text()
        fresh = TABLE.sub(lambda match: refreshed(match, probes, endings), text)
        if "--check" not in sys.argv:
            file.write_text(fresh)
        elif fresh != text:
            problems.append(f"{file.name} is stale: run scripts/update-docs.py")
    sys.exit("\n".join(problems) or None)


if __name__ == "__main__":
    main()
