"""What the X-ray's data costs, and how quick its window and its map are, under software emulation."""

import subprocess
import tempfile
import time

import keys
from machine import BUILD
from measure import Figure, booted, millis_until
from xray_blobs import BARE_IMAGE

QUIET_START = {"settings": "welcome=no\n"}


def build_step():
    with tempfile.TemporaryDirectory() as folder:
        before = time.monotonic()
        subprocess.run([BARE_IMAGE.with_name("describe_image"), BARE_IMAGE, BUILD.parent, "objdump",
                        f"{folder}/classes", f"{folder}/map"], check=True)
        return Figure("describing the image", time.monotonic() - before, "s", at_most=30)


def boot_time():
    runs = [[millis_until("Velmar: first frame", image=image) for image in ("velmar", "velmar_bare")] for _ in range(7)]
    with_data, without = map(min, zip(*runs))
    return Figure("from starting QEMU to the first frame", with_data, "ms",
                  peer="without the data", peer_value=without, at_most=1.1)


def first_opening():
    with booted(files=QUIET_START) as machine:
        machine.press("super")
        item = machine.wait_until(lambda: machine.menu_item("X-ray"))
        before = time.monotonic()
        machine.click(*item)
        machine.settle()
        return 1000 * (time.monotonic() - before)


def drag_rate(machine, window):
    x, y = window.at(530, 300)
    steps = [*range(-100, 100, 8), *range(100, -100, -8)]
    before = time.monotonic()
    for step in steps:
        machine.mailbox.post_pointer(x + step, y + step // 2, keys.BUTTONS["left"])
    took = time.monotonic() - before
    machine.move(x, y)
    return len(steps) / took


def figures():
    yield build_step()
    yield boot_time()
    yield Figure("opening the window for the first time", min(first_opening() for _ in range(3)), "ms", at_most=200)
    with booted(files=QUIET_START) as machine:
        window = machine.launch("X-ray")
        machine.press("m")
        for zoom in (20, 100, 200, 400, 600):
            machine.press("home")
            machine.wheel(*window.at(530, 300), (100 - zoom) // 20)
            rate = max(drag_rate(machine, window) for _ in range(3))
            yield Figure(f"dragging the map at {zoom}%", rate, "frames/s", at_least=20)
