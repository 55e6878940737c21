"""Networks for a Machine that end on this host, and tshark's opinion of what crossed them."""

import contextlib
import http.server
import socket
import struct
import subprocess
import threading
import time

import numpy

GUEST_MAC, GUEST, GATEWAY = "52:54:00:12:34:56", "10.0.2.15", "10.0.2.2"
CARDS = {"rtl8139": "RTL8139", "e1000": "Intel e1000", "e1000e": "Intel 82574L"}
# The same bytes as Ruby's Random.new(7).bytes(1_000_000).
MEGABYTE = numpy.random.RandomState(7).bytes(1_000_000)


def plugged_into(backend, card="rtl8139", capture=None):
    """QEMU's arguments for a card on a network, whose traffic goes into the capture file if there is one."""
    dump = ["-object", f"filter-dump,id=dump,netdev=net,file={capture}"] if capture else []
    return ["-netdev", f"{backend},id=net", "-device", f"{card},netdev=net,mac={GUEST_MAC},romfile=", *dump]


def ignored_frames(kind, count):
    """Broadcast frames of 60 bytes from strangers, that the guest has no use for: of a type it does not speak, or ARP
    requests from ever new senders for an address that is not the guest's; or of every kind (odd_frame)."""
    frames = []
    for number in range(count):
        stranger = bytes([2, 0xEE, 0, 0, number >> 8 & 0xFF, number & 0xFF])
        if kind == "unknown type":
            frames.append(b"\xff" * 6 + stranger + struct.pack(">H", 0x88B5) + bytes(46))
        elif kind == "every kind":
            frames.append(odd_frame(number, stranger))
        else:
            sender = socket.inet_aton(f"10.0.{100 + number // 250 % 100}.{1 + number % 250}")
            other = socket.inet_aton("10.0.2.99")
            arp = struct.pack(">HHBBH", 1, 0x0800, 6, 4, 1) + stranger + sender + bytes(6) + other
            frames.append((b"\xff" * 6 + stranger + struct.pack(">H", 0x0806) + arp).ljust(60, b"\0"))
    return frames


def odd_frame(number, stranger):
    """One of the frames of every kind that the guest has no use for, the number choosing which."""
    broadcast, other = b"\xff" * 6, socket.inet_aton("10.0.2.99")
    sender = socket.inet_aton(f"10.0.{100 + number // 250 % 100}.{1 + number % 250}")
    ipv4 = struct.pack(">BBHHHBBH", 0x45, 0, 48, number & 0xFFFF, 0, 64, 17, 0) + sender + other + bytes(28)
    kinds = [
        broadcast + stranger + b"\x86\xdd" + bytes(46),  # IPv6
        broadcast + stranger + b"\x81\x00" + b"\x00\x05\x08\x00" + ipv4[:42],  # tagged IPv4
        broadcast + stranger + b"\x08\x00" + ipv4,  # IPv4 for another
        broadcast + stranger + b"\x08\x06" + struct.pack(">HHBBH", 6, 0x0800, 6, 4, 1) + bytes(38),  # other hardware
        broadcast + stranger + b"\x08\x06" + struct.pack(">HHBBH", 1, 0x0800, 8, 4, 2) + bytes(38),  # odd lengths
        broadcast + stranger + b"\x08\x06" + struct.pack(">HH", 1, 0x0800),  # a runt of ARP
        broadcast + stranger[:2],  # shorter than a header
        broadcast + stranger + b"\x88\xb5" + bytes(9000),  # too long for any card
    ]
    return kinds[number % len(kinds)]


@contextlib.contextmanager
def beside_a_stranger(card, kind, per_second):
    """QEMU's arguments for a card on the user network, on a hub with a stranger who broadcasts that many frames a
    second that the guest has no use for (ignored_frames), for as long as the context lasts."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as ours:
        ours.bind(("127.0.0.1", 0))
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as free:
            free.bind(("127.0.0.1", 0))
            theirs = free.getsockname()
        stop = threading.Event()
        frames = ignored_frames(kind, 5000)

        def broadcast():
            sent, started = 0, time.monotonic()
            while not stop.wait(0.005):
                due = int((time.monotonic() - started) * per_second)
                for frame in range(sent, due):
                    with contextlib.suppress(OSError):
                        ours.sendto(frames[frame % len(frames)], theirs)
                sent = due

        arguments = ["-netdev", "user,id=web,ipv6=off", "-netdev",
                     f"socket,id=stranger,udp=127.0.0.1:{ours.getsockname()[1]},localaddr=127.0.0.1:{theirs[1]}",
                     "-netdev", "hubport,id=hub_web,hubid=0,netdev=web",
                     "-netdev", "hubport,id=hub_stranger,hubid=0,netdev=stranger",
                     "-netdev", "hubport,id=net,hubid=0", "-device", f"{card},netdev=net,mac={GUEST_MAC},romfile="]
        thread = threading.Thread(target=broadcast, daemon=True)
        thread.start()
        try:
            yield arguments
        finally:
            stop.set()
            thread.join()


@contextlib.contextmanager
def web_server(body):
    """Serves the body on loopback, to many at once. Answers its address on QEMU's user network."""
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *_):
            pass

    with http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler) as server:
        threading.Thread(target=server.serve_forever, args=[0.05], daemon=True).start()
        yield f"http://{GATEWAY}:{server.server_port}/"
        server.shutdown()


@contextlib.contextmanager
def resetting_web_server(pages):
    """Serves each path's whole answer on loopback and at once resets the connection, as a close with linger 0 does.
    Answers its address on QEMU's user network."""
    def answer(peer):
        with peer:
            request = b""
            while b"\r\n\r\n" not in request:
                chunk = peer.recv(4096)
                if not chunk:
                    return
                request += chunk
            peer.sendall(pages.get(request.split(b" ")[1].decode(), b"HTTP/1.0 404 Not Found\r\n\r\n"))
            peer.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))

    def serve(listener):
        with contextlib.suppress(OSError):
            while True:
                threading.Thread(target=answer, args=[listener.accept()[0]], daemon=True).start()

    with socket.create_server(("127.0.0.1", 0)) as listener:
        threading.Thread(target=serve, args=[listener], daemon=True).start()
        yield f"http://{GATEWAY}:{listener.getsockname()[1]}"
        listener.shutdown(socket.SHUT_RDWR)


def tshark(capture, fields, only="frame"):
    """A dictionary of those fields for each frame that the display filter lets through, with checksums checked."""
    command = ["tshark", "-n", "-r", capture, "-Y", only, "-T", "fields", "-E", "occurrence=f",
               "-o", "tcp.desegment_tcp_streams:FALSE", "-o", "tcp.analyze_sequence_numbers:FALSE"]
    for protocol in ("ip", "udp", "tcp"):
        command += ["-o", f"{protocol}.check_checksum:TRUE"]
    for field in fields:
        command += ["-e", field]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return [dict(zip(fields, line.split("\t"))) for line in output.splitlines()]


def assert_guest_sent_sound_frames(capture):
    statuses = [f"{protocol}.checksum.status" for protocol in ("ip", "icmp", "udp", "tcp")]
    frames = tshark(capture, ["frame.number", "_ws.malformed", *statuses], f"eth.src == {GUEST_MAC}")
    assert frames
    for frame in frames:
        assert not frame["_ws.malformed"] and all(frame[status] in ("", "1") for status in statuses), frame
