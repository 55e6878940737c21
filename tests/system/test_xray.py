"""The X-ray's data against the image and the repository, and the app at work."""

import re
import subprocess
from pathlib import Path

import pytest

from xray_blobs import BARE_IMAGE, IMAGE, Blobs, section

ROOT = Path(__file__).resolve().parents[2]
# Methods from across the tree that are no templates, have no overloads and hold no lambdas.
SAMPLE = [("BootInfo", "framebuffer"), ("Text", "self.to_i"), ("Raster", "plot"), ("Scheduler", "kill"),
          ("XrayPack", "self.unpack"), ("XrayList", "choose"), ("Xray", "opened")]


@pytest.fixture(scope="module")
def blobs():
    return Blobs()


def method_named(blobs, owner, name):
    return next(method for method in blobs.methods(owner) if method.name == name)


def fitted_place(blobs, label):
    """Where a node lies in the client area while the whole map is fitted into a new window."""
    places = [(int(node[7]), int(node[8])) for node in blobs.nodes]
    (left, right), (top, bottom) = ((min(axis), max(axis)) for axis in zip(*places))
    scale = min(1012_000 // (right - left), 482_000 // (bottom - top))
    x, y = places[[node[1] for node in blobs.nodes].index(label)]
    return 530 + (x - (left + right) // 2) * scale // 1000, 309 + (y - (top + bottom) // 2) * scale // 1000


def test_the_data_moves_nothing_that_it_describes():
    for name in (".text", ".rodata", ".data"):
        assert section(IMAGE, name) == section(BARE_IMAGE, name), name


def test_text_and_sizes_are_those_of_the_repository_and_the_symbols(blobs):
    lines = subprocess.check_output(["nm", "-S", "-C", IMAGE], text=True).splitlines()
    symbols = [(int(address, 16), int(size, 16), name) for line in lines
               for address, size, name in re.findall(r"^(\w{16}) (\w{16}) [tTW] (.*)", line)]
    sizes = {address: size for address, size, _ in symbols}

    for owner in list(blobs.index)[::5]:
        for method in blobs.methods(owner):
            text = (ROOT / method.file).read_text().splitlines()
            assert method.source == text[method.first_line - 1:][:len(method.source)], (owner, method.name)
            assert all(line.strip().startswith("//") for line in method.source[:method.line - method.first_line])
            assert method.name.removeprefix("self.").split()[0] in "\n".join(method.source), (owner, method.name)
            pieces = re.findall(r": // at (0x\w+)", "\n".join(method.generated))
            assert method.code_bytes == sum(sizes[int(piece, 16)] for piece in pieces), (owner, method.name)

    for owner, name in SAMPLE:
        method = method_named(blobs, owner, name)
        qualified = f"{owner}::{name.removeprefix('self.')}"
        assert method.code_bytes == sum(size for _, size, symbol in symbols
                                        if re.match(rf"{qualified}(\[abi:cxx11])?\(", symbol)) > 0, qualified
        own_lines = range(method.line, method.first_line + len(method.source))
        assert method.source[-1] == "}"
        assert any(row.startswith(f"{line}\t") for row in method.generated for line in own_lines), qualified


def test_declarations_read_as_written_and_lambdas_fold(blobs):
    assert blobs.fields("XrayList")[0] == "sizes_: std::vector<int>"
    assert "window_: std::weak_ptr<Window>" in blobs.fields("Xray")
    assert method_named(blobs, "XrayPack", "self.pack").signature == "(std::string_view) -> std::string"
    assert "untyped" in method_named(blobs, "Scheduler", "adopt").signature
    assert method_named(blobs, "XrayList", "pick").inlined
    assert any("{lambda" in row for row in method_named(blobs, "Apps", "self.entry").generated if "// at" in row)
    assert not [name for name in blobs.index if re.search(r"^(std|fmt)\b|lambda", name)]
    assert {label for _, label, kind, *_ in blobs.nodes if kind != "file"} == set(blobs.index)
    edges = {(blobs.nodes[int(source)][1], relation, blobs.nodes[int(target)][1])
             for source, target, relation, *_ in blobs.edges}
    assert {("Xray", "inherits", "App"), ("Xray", "calls", "XrayBrowser"), ("xray.h", "defines", "Xray")} <= edges


def test_browsing_sorting_and_the_map(boot, blobs):
    machine = boot(files={"settings": "welcome=no\n"})
    window = machine.launch("X-ray")
    machine.wait_for_text("Raster#", "TITLE")
    machine.click_text("plot", "UI", (*window.at(201, 44), 254, 530))
    machine.wait_for_text(f"{method_named(blobs, 'Raster', 'plot').code_bytes} bytes of x86-64 machine code")
    machine.wait_for_text("void Raster::plot(", "MONO")

    machine.press("s", "left", "home")
    machine.wait_for_text("Sort: size")
    machine.wait_for_text(max(blobs.index, key=lambda name: int(blobs.index[name][4])), "TITLE")

    # The legend is translucent, so it can be read only once the map has shrunk away from under it.
    machine.press("m", "-", "-", "-")
    machine.wheel(*window.at(530, 300), 1)
    machine.wait_for_text("zoom 20%")
    machine.wait_for_text(f"{len(blobs.nodes)} nodes  {len(blobs.edges)} edges")

    machine.press("home")
    machine.drag(window.at(500, 300), window.at(510, 305))
    x, y = fitted_place(blobs, "Canvas")
    machine.click(*window.at(x + 10, y + 5))
    machine.press("enter")
    machine.wait_for_text("class Canvas", "BOLD")


def test_a_share_link_shows_a_nested_class_on_the_map(boot):
    machine = boot(files={"settings": "welcome=no\n"})
    machine.mailbox.post_address("http://velmar.test/#app=x-ray&xray=Gfx::Font")
    machine.wait_for_log("share: X-ray shows Gfx::Font on the map")
    machine.wait_for_text("Enter: open")
    machine.press("enter")
    machine.wait_for_text("class Gfx::Font", "BOLD")
