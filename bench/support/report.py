"""Runs the topics and prints their figures as a Markdown table."""

import runpy
import sys
import traceback
from pathlib import Path

TOPICS = Path(__file__).resolve().parents[1]
COLUMNS = {"Topic": 10, "Figure": 62, "Measured": 14, "Peer": 34, "Ratio": 7, "Target": 16}


def number(value):
    return f"{value:,.0f}" if abs(value) >= 100 else f"{value:.3g}"


def print_row(*cells):
    print("|", " | ".join(cell.ljust(width) for cell, width in zip(cells, COLUMNS.values())), "|", flush=True)


def print_figure(topic, figure):
    bounds = [f"{sign} {number(bound)}" for sign, bound in (("≤", figure.at_most), ("≥", figure.at_least))
              if bound is not None]
    print_row(topic, figure.name, f"{number(figure.value)} {figure.unit}",
              f"{figure.peer}: {number(figure.peer_value)} {figure.unit}" if figure.peer else "",
              number(figure.judged) if figure.peer else "", ", ".join(bounds) + (" MISSED" if figure.missed else ""))


def main(topics):
    print_row(*COLUMNS)
    print_row(*("-" * width for width in COLUMNS.values()))
    broken = False
    for topic in topics or sorted(path.stem for path in TOPICS.glob("*.py")):
        try:
            for figure in runpy.run_path(str(TOPICS / f"{topic}.py"))["figures"]():
                print_figure(topic, figure)
        except Exception:
            traceback.print_exc()
            broken = True
    return int(broken)


sys.exit(main(sys.argv[1:]))
