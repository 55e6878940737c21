"""Reads the X-ray's blobs out of a built image, without any of the code that wrote them."""

import struct
import subprocess
from dataclasses import dataclass

from machine import BUILD

IMAGE = BUILD / "image" / "bin" / "velmar"
BARE_IMAGE = IMAGE.with_name("velmar_bare")


@dataclass
class Method:
    name: str
    signature: str
    code_bytes: int
    inlined: bool
    file: str
    line: int
    first_line: int
    source: list
    generated: list


def unpack(packed):
    output, at = bytearray(), 0
    while at < len(packed):
        lead = packed[at]
        if lead < 128:
            output += packed[at + 1:at + 2 + lead]
            at += lead + 2
        else:
            distance, = struct.unpack_from("<H", packed, at + 1)
            for _ in range(lead - 124):
                output.append(output[-distance])
            at += 3
    return bytes(output)


def section(image, name):
    return subprocess.check_output(["objcopy", "-O", "binary", "-j", name, image, "/dev/stdout"])


class Blobs:
    def __init__(self):
        tail = section(IMAGE, ".xray")
        classes_at, map_at = struct.unpack_from("<2Q", tail)
        both = tail[tail.index(b"XRAY"):]
        self._classes, graph = both[:map_at - classes_at], both[map_at - classes_at:]
        self.summary, *rows = self._rows(self._classes, *struct.unpack_from("<2I", self._classes, 4))
        self.index = {row[0]: row for row in rows}
        rows = self._rows(graph, *struct.unpack_from("<2I", graph, 4))
        self.nodes = [row[1:] for row in rows if row[0] == "N"]
        self.edges = [row[1:] for row in rows if row[0] == "E"]

    def fields(self, name):
        return [row[1] for row in self._rows(self._classes, *self.index[name][5:7]) if row[0] == "I"]

    def methods(self, name):
        body = self._chunk(self._classes, *self.index[name][7:9])

        def lines(at, length):
            return body[int(at):int(at) + int(length)].decode().splitlines()

        return [Method(row[1], row[2], int(row[3]), row[4] == "1", row[5], int(row[6]), int(row[7]), lines(*row[8:10]),
                       lines(*row[10:12]))
                for row in self._rows(self._classes, *self.index[name][5:7]) if row[0] == "M"]

    @staticmethod
    def _chunk(blob, at, length):
        return unpack(blob[int(at):int(at) + int(length)])

    def _rows(self, blob, at, length):
        return [row.split("\t") for row in self._chunk(blob, at, length).decode().splitlines()]
