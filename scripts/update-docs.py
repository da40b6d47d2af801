#!/usr/bin/env python3
"""Rewrites the tables that the documentation takes from the built library.

A table stands between "<!-- parameters: NAME -->" or "<!-- effects -->" and "<!-- end -->".
With --check nothing is written, and a stale table is an error.
"""

import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HOST = ROOT / "build/release/bin/sonavex-host"
TABLE = re.compile(r"(<!-- (?:parameters: (\S+)|effects) -->\n).*?(<!-- end -->)", re.DOTALL)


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


def refreshed(match):
    lines = parameter_table(match[2]) if match[2] else effect_table()
    return match[1] + "\n" + "\n".join(lines) + "\n\n" + match[3]


def main():
    manual = (ROOT / "docs/effects.md").read_text()
    problems = [f"docs/effects.md has no table for {name}"
                for _, name, _ in effects() if f"<!-- parameters: {name} -->" not in manual]
    for file in (ROOT / "README.md", ROOT / "docs/effects.md"):
        text = file.read_text()
        fresh = TABLE.sub(refreshed, text)
        if "--check" not in sys.argv:
            file.write_text(fresh)
        elif fresh != text:
            problems.append(f"{file.name} is stale: run scripts/update-docs.py")
    sys.exit("\n".join(problems) or None)


if __name__ == "__main__":
    main()
