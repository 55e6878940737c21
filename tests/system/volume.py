"""Reads and writes VelmarFS disk images. It shares no code with the system, so that each checks the other."""

import struct
from pathlib import Path

BLOCK = 4096
MIN_BLOCKS, MAX_BLOCKS = 64, 16384
DIRECTORY_START, DIRECTORY_BLOCKS, TABLE_START = 1, 2, 3
FREE, END_OF_FILE = 0, 0xFFFFFFFF

HEADER = struct.Struct("<8s8I")
ENTRY = struct.Struct("<48sIII4x")
MAX_FILES = DIRECTORY_BLOCKS * BLOCK // ENTRY.size


class VolumeError(Exception):
    """The image is not a sound volume. One that a running system is writing to can be so for a moment."""


def write_volume(path, files: dict[str, bytes | str], megabytes=64):
    """Makes a disk image of that size whose volume holds the files."""
    disk_bytes = int(megabytes * 2**20)
    total = min(disk_bytes // BLOCK, MAX_BLOCKS)
    table = [FREE] * _data_start(total)
    directory, data = bytearray(), bytearray()
    for name, contents in files.items():
        name, contents = _bytes(name), _bytes(contents)
        _require(0 < len(name) <= 48, f"bad name {name}")
        first, count = len(table), _blocks_for(len(contents))
        if count:
            table += [*range(first + 1, first + count), END_OF_FILE]
        directory += ENTRY.pack(name, len(contents), first if count else 0, _checksum(contents))
        data += contents.ljust(count * BLOCK, b"\0")
    _require(len(files) <= MAX_FILES and len(table) <= total, "the files do not fit")

    with open(path, "wb") as image:
        for block, piece in (
            (0, _superblock(total)),
            (DIRECTORY_START, directory),
            (TABLE_START, struct.pack(f"<{len(table)}I", *table)),
            (_data_start(total), data),
        ):
            image.seek(block * BLOCK)
            image.write(piece)
        image.truncate(disk_bytes)


def read_volume(path, leaked_blocks=0) -> dict[str, bytes]:
    """The files of a disk image, in slot order. Raises VolumeError for any inconsistency, or unless as many blocks
    have leaked as `leaked_blocks` says, which is a number or a range."""
    allowed_leaks = leaked_blocks if isinstance(leaked_blocks, range) else [leaked_blocks]
    disk_blocks = Path(path).stat().st_size // BLOCK
    _require(disk_blocks >= MIN_BLOCKS, "the disk is too small")
    with open(path, "rb") as image:

        def read(block, count=1):
            image.seek(block * BLOCK)
            return image.read(count * BLOCK)

        superblock = read(0)
        total = HEADER.unpack_from(superblock)[3]
        _require(MIN_BLOCKS <= total <= min(disk_blocks, MAX_BLOCKS), f"a volume of {total} blocks")
        _require(superblock == _superblock(total), "wrong superblock")
        directory = read(DIRECTORY_START, DIRECTORY_BLOCKS)
        table = struct.iter_unpack("<I", read(TABLE_START, _data_start(total) - TABLE_START))
        links = {block: following for block, (following,) in enumerate(table) if following != FREE}
        _require(all(_data_start(total) <= block < total for block in links), "a chain outside the data blocks")

        files = {}
        for field, size, first, checksum in ENTRY.iter_unpack(directory):
            name = field.partition(b"\0")[0].decode(errors="surrogateescape")
            if not name:
                continue
            _require(name not in files, f"{name}: listed twice")
            stored = b"".join(read(block) for block in _take_chain(links, name, first, size))
            _require(not any(stored[size:]), f"{name}: its last block is not padded with zeros")
            _require(_checksum(stored[:size]) == checksum, f"{name}: wrong checksum")
            files[name] = stored[:size]
    _require(len(links) in allowed_leaks, f"{len(links)} leaked blocks")
    return files


def _take_chain(links, name, block, size):
    chain = []
    for _ in range(_blocks_for(size)):
        _require(block in links, f"{name}: block {block} is free or already taken")
        chain.append(block)
        block = links.pop(block)
    _require(block == (END_OF_FILE if size else 0), f"{name}: its chain does not end with it")
    return chain


def _superblock(total):
    data_start = _data_start(total)
    header = HEADER.pack(
        b"VelmarFS", 1, BLOCK, total, DIRECTORY_START, DIRECTORY_BLOCKS, TABLE_START, data_start - TABLE_START, data_start
    )
    return (header + struct.pack("<I", _checksum(header))).ljust(BLOCK, b"\0")


def _checksum(data):
    """32-bit FNV-1a. A zero byte only multiplies, so a run of them at the end is one power."""
    prime, head = 0x01000193, data.rstrip(b"\0")
    value = 0x811C9DC5
    for byte in head:
        value = (value ^ byte) * prime & 0xFFFFFFFF
    return value * pow(prime, len(data) - len(head), 2**32) & 0xFFFFFFFF


def _data_start(total):
    return TABLE_START + _blocks_for(4 * total)


def _blocks_for(size):
    return -(-size // BLOCK)


def _bytes(text):
    return text.encode(errors="surrogateescape") if isinstance(text, str) else text


def _require(condition, problem):
    if not condition:
        raise VolumeError(problem)
