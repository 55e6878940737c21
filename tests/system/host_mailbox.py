"""The web page's side of the mailbox that lies behind the picture in video memory."""

import struct

DISPLAY_CLASS = 0x03
FRAME_BYTES = 1280 * 720 * 4

WORDS = ["signature", "complement", "width", "height", "stage", "write_index", "read_index", "copied_sequence",
         "copied_length"]
RING, SLOTS = 64, 256
COPIED_TEXT = RING + SLOTS * 8
NOTHING, KEY, POINTER, CLIPBOARD, ADDRESS = range(5)
WHEEL_AT_REST, PIECE_BYTES, FINISHED = 128, 6, 255
# Fewer than the system's keyboard queues at once.
BATCH = 48


class HostMailbox:
    """Every post returns when the system has read it."""

    def __init__(self, machine):
        self.machine = machine
        display = next(device for device in machine.pci_devices() if device["class_info"]["class"] >> 8 == DISPLAY_CLASS)
        self.base = next(region["address"] for region in display["regions"] if region.get("prefetch")) + FRAME_BYTES

    def word(self, name):
        return int(self.machine.qtest(f"readl {self.base + 4 * WORDS.index(name):#x}"), 16)

    def set_word(self, name, value):
        self.machine.qtest(f"writel {self.base + 4 * WORDS.index(name):#x} {value:#x}")

    def copied_text(self):
        return self.machine.read_memory(self.base + COPIED_TEXT, self.word("copied_length")).decode()

    def post(self, slots):
        """Each slot is up to eight bytes, from the top of its head word to the bottom of its data word."""
        for first in range(0, len(slots), BATCH):
            index = self.word("write_index")
            for slot in slots[first:first + BATCH]:
                words = struct.pack("<II", *struct.unpack(">II", bytes(slot).ljust(8, b"\0")))
                self.machine.write_memory(self.base + RING + index % SLOTS * 8, words)
                index += 1
            self.set_word("write_index", index)
            self.machine.wait_until(lambda: self.word("read_index") == index, "the mailbox to be read", 0.002)

    def post_nothing(self):
        self.post([[NOTHING]])

    def post_keys(self, scancodes):
        self.post([[KEY, 0, 0, code] for code in scancodes])

    def post_pointer(self, x, y, buttons=0, wheel=0, clicks=1):
        self.post([[POINTER, buttons, WHEEL_AT_REST + wheel, clicks, *struct.pack(">HH", x, y)]])

    def post_clipboard(self, text):
        self.post(self._pieces(CLIPBOARD, text))

    def post_address(self, address):
        self.post([*self._pieces(ADDRESS, address), [ADDRESS, FINISHED]])

    @staticmethod
    def _pieces(kind, text):
        data = text.encode()
        pieces = [data[at:at + PIECE_BYTES] for at in range(0, len(data), PIECE_BYTES)]
        return [[kind, len(piece), *piece] for piece in [b"", *pieces]]
