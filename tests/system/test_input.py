"""Keyboards and mice on QEMU's PS/2 and xHCI controllers."""

import itertools
import re
import time

import pytest

import keys
from probe_machine import ready

# Without a PS/2 controller, input can only have come over USB.
USB_ONLY = "pc,i8042=off"
HUB = "usb-hub,port=1"

PRINTABLE = "".join(keys.ROWS.values())
SILENT = [*keys.EXTENDED_CODES, *(f"f{number}" for number in range(1, 13)), "esc", "backspace"]
# A chord, the event's modifiers and name, and what it types.
KEY_CASES = [
    *((key, key, key) for key in PRINTABLE),
    *((name, name, "\0") for name in SILENT),
    *((name, name, character) for character, name in keys.WHITE_SPACE.items()),
    ("shift+2", "shift+2", "@"),
    ("shift_r+q", "shift+q", "Q"),
    ("shift+left", "shift+left", "\0"),
    ("ctrl_r+alt+d", "ctrl+alt+d", "\0"),
    ("alt_r+tab", "alt+tab", "\t"),
    ("caps_lock+a", "a", "A"),
    ("caps_lock+b", "b", "b"),
    ("kp_enter", "enter", "\n"),
    ("kp_divide", "/", "\0"),
    ("kp_multiply", "*", "*"),
    ("kp_7+meta_r", "super", "\0"),
]


def devices(*specifications):
    return [word for specification in specifications for word in ("-device", specification)]


def send(machine, kind, **data):
    machine.qmp("input-send-event", events=[{"type": kind, "data": data}])


def hold(machine, name, down=True):
    send(machine, "key", key={"type": "qcode", "data": name}, down=down)


def move_by(machine, dx, dy):
    machine.qmp("input-send-event", events=[{"type": "rel", "data": {"axis": axis, "value": value}}
                                            for axis, value in (("x", dx), ("y", dy))])


def open_and_close_the_start_menu(machine):
    """With QEMU's keyboard, then its mouse."""
    machine.press_on_keyboard("super")
    machine.wait_for_text("Restart")
    move_by(machine, 600, -300)
    send(machine, "btn", button="left", down=True)
    send(machine, "btn", button="left", down=False)
    machine.wait_for_no_text("Restart")


def expect(machine, line):
    machine.wait_for_log(f"^{re.escape(line)}$", interval=0.005)


@pytest.fixture
def probe(start):
    def start_probe(**options):
        machine = ready(start(image="probe", **options))
        machine.send_serial("Probe.log_input\n")
        expect(machine, "probe: logging input")
        return machine

    return start_probe


@pytest.mark.parametrize("board, plugged", [
    pytest.param("pc", [], id="ps2"),
    pytest.param(USB_ONLY, ["qemu-xhci", "usb-kbd", "usb-mouse"], id="qemu-xhci"),
    pytest.param(USB_ONLY, ["nec-usb-xhci", "usb-kbd,usb_version=1", "usb-mouse,usb_version=1"], id="nec-usb-xhci"),
    pytest.param(USB_ONLY, ["qemu-xhci", HUB, "usb-hub,port=1.8", "usb-kbd,port=1.8.2", "usb-mouse,port=1.3"], id="hubs"),
    pytest.param(USB_ONLY, ["qemu-xhci,id=one", "nec-usb-xhci,id=two", "usb-kbd,bus=one.0", "usb-mouse,bus=two.0"],
                 id="two-controllers"),
])
def test_every_road_gives_the_same_events(probe, board, plugged):
    machine = probe(machine=board, extra=devices(*plugged))

    expected = [f"key {event} {ord(character)}" for _, event, character in KEY_CASES]
    for (chord, _, _), line in zip(KEY_CASES, expected):
        machine.press_on_keyboard(chord)
        expect(machine, line)
    # On a slow host a key can be down for long enough to repeat.
    assert [line for line, _ in itertools.groupby(re.findall(r"^key .*", machine.log, re.MULTILINE))] == expected

    move_by(machine, 100, -30)
    expect(machine, "pointer 740 330 0")
    move_by(machine, -250, 400)
    expect(machine, "pointer 490 719 0")
    for button, bit in keys.BUTTONS.items():
        for down in (True, False):
            send(machine, "btn", button=button, down=down)
            expect(machine, f"pointer 490 719 {bit * down}")
    for button, steps in (("wheel-up", -1), ("wheel-down", 1)):
        send(machine, "btn", button=button, down=True)
        send(machine, "btn", button=button, down=False)
        expect(machine, f"wheel {steps}")


def test_a_held_usb_key_repeats_until_its_keyboard_is_pulled_out(probe):
    machine = probe(machine=USB_ONLY, extra=devices("qemu-xhci", "usb-kbd,id=first"))
    hold(machine, "shift")
    hold(machine, "x")
    for _ in range(5):
        expect(machine, "key shift+x 88")

    machine.qmp("device_del", id="first")
    machine.wait_for_log("unplugged")
    machine.qmp("device_add", driver="usb-kbd")
    machine.wait_for_log(": keyboard")
    machine.press_on_keyboard("y")
    expect(machine, "key y 121")
    assert "key shift+x" not in machine.log.split("unplugged")[1]


@pytest.mark.parametrize("port, name", [("2", "port 6"), ("1.4", "port 5 route 4")])
def test_replugging_works_again_and_again(probe, port, name):
    machine = probe(machine=USB_ONLY, extra=devices("qemu-xhci", HUB, f"usb-kbd,id=keyboard0,port={port}"))
    for turn in range(1, 13):
        # In every other turn the system gets no look at the empty port.
        unseen = turn % 2
        if unseen:
            machine.qmp("stop")
        machine.qmp("device_del", id=f"keyboard{turn - 1}")
        if not unseen:
            expect(machine, f"usb: {name}: unplugged")
        machine.qmp("device_add", driver="usb-kbd", id=f"keyboard{turn}", port=port)
        machine.qmp("cont")
        expect(machine, f"usb: {name}: keyboard")
        machine.press_on_keyboard("k")
        expect(machine, "key k 107")


def expect_soon(machine, pattern):
    """Waits for a log line that a machine which answers writes within seconds, where one that hangs takes a minute."""
    asked = time.monotonic()
    machine.wait_for_log(pattern, interval=0.005)
    assert time.monotonic() - asked < 10, f"{pattern} came late"


@pytest.mark.parametrize("controller, keyboard", [
    ("qemu-xhci", {}),
    ("nec-usb-xhci", {"usb_version": 1}),
])
def test_hubs_pulled_out_while_they_are_set_up_leave_the_machine_answering(probe, controller, keyboard):
    machine = probe(machine=USB_ONLY, extra=devices(controller))
    for turn in range(20):
        machine.qmp("device_add", driver="usb-hub", id=f"hub{turn}", port="1")
        machine.qmp("device_add", driver="usb-kbd", id=f"keyboard{turn}", port="1.1")
        machine.qmp("device_add", driver="usb-mouse", id=f"mouse{turn}", port="1.2")
        # From its first line the hub takes more than 100 ms to power its ports and look at them, and it goes at
        # every stage of that.
        machine.wait_for_log(r"^usb: port \d+: hub$", interval=0.005)
        time.sleep(turn * 0.006)
        machine.qmp("device_del", id=f"hub{turn}")
        expect_soon(machine, r"^usb: port \d+: unplugged$")
    machine.send_serial("6 * 7\n")
    expect_soon(machine, "^=> 42$")

    machine.qmp("device_add", driver="usb-kbd", id="later", port="2", **keyboard)
    expect_soon(machine, r"^usb: port \d+: keyboard$")
    machine.press_on_keyboard("k")
    expect(machine, "key k 107")


def test_the_desktop_is_worked_over_usb_alone_beside_devices_that_it_leaves_alone(boot):
    plugged = devices("qemu-xhci", "usb-kbd,port=1", "usb-mouse,port=2", "usb-tablet,port=3",
                      "usb-storage,port=4,drive=stick")
    machine = boot(machine=USB_ONLY, extra=["-blockdev", "null-co,node-name=stick,read-zeroes=on", *plugged])
    assert re.findall(r"^(?:usb: port|input:) .*", machine.log, re.MULTILINE) == [
        "usb: port 4: class 0, not used",
        "usb: port 5: keyboard",
        "usb: port 6: mouse",
        "usb: port 7: class 0, not used",
        "input: no PS/2 controller",
    ]
    open_and_close_the_start_menu(machine)
