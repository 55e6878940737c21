"""The Ruby examples of the README and docs/, run as they are written there, in the booted image."""

import re
from pathlib import Path

import numpy

from scripted_peer import SERVER, ScriptedPeer
from terminal import Terminal

ROOT = Path(__file__).resolve().parents[2]
SKETCH_BACKGROUND = (0x10, 0x10, 0x18)
PAGE = "Example Domain"


def examples():
    """Every block of Ruby in the documents, by the heading that it stands under."""
    found = {}
    for document in [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]:
        heading = None
        for part in re.split(r"^(## .*)$", document.read_text(), flags=re.MULTILINE):
            if part.startswith("## "):
                heading = part[3:]
            for block in re.findall(r"^```ruby\n(.*?)^```$", part, re.MULTILINE | re.DOTALL):
                found[f"{document.name}: {heading}"] = block
    return found


def test_every_example_has_a_test():
    assert sorted(examples()) == ["README.md: A first sketch", "ruby.md: The network"]


def mixed(start, end, amount):
    weight = round(amount * 256)
    return tuple((a * (256 - weight) + b * weight) // 256 for a, b in zip(start, end))


def test_the_first_sketch_is_typed_into_code_and_drawn(boot):
    machine = boot()
    machine.launch("Code")
    machine.wait_for_text("Press F5 to run")
    machine.press("ctrl+a", "delete")
    machine.type(examples()["README.md: A first sketch"])
    machine.press("f5")
    machine.wait_for_text("sketch runs in its window", "MONO")
    # The sixth of its discs, in a colour of its own between the accent and blue.
    sixth = mixed((0xE5, 0x24, 0x5E), (0x4C, 0x9A, 0xFF), 5 / 11)

    def drawn():
        pixels = numpy.asarray(machine.screenshot())
        return (pixels == SKETCH_BACKGROUND).all(axis=2).sum() > 50_000 and (pixels == sixth).all(axis=2).sum() > 300

    machine.wait_until(drawn, "the sketch's background and its discs")
    machine.screenshot("sketch.png")
    assert "live app" not in machine.log


def test_the_network_example_runs_against_a_peer(boot):
    peer = ScriptedPeer()
    peer.pages = {"/": f"HTTP/1.0 200 OK\r\n\r\n{PAGE}\n".encode()}
    machine = boot(extra=peer.arguments(), files={"network.rb": examples()["ruby.md: The network"]})
    machine.wait_for_log("net: address 10.0.2.15")
    printed = Terminal(machine).enter("run network.rb")
    assert printed[:2] == [PAGE, SERVER], printed
