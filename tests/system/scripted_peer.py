"""The whole far side of a Machine's wire, played by Scapy: router, DHCP, DNS, time and web servers."""

import functools
import operator
import socket
import struct
import threading
import time

from scapy.layers.dhcp import BOOTP, DHCP
from scapy.layers.dns import DNS, DNSRR
from scapy.layers.inet import ICMP, IP, TCP, UDP
from scapy.layers.l2 import ARP, Ether

from lan import GATEWAY, GUEST, GUEST_MAC, plugged_into

MAC, SERVER, SILENT, STRANGER = "02:00:0a:00:02:02", "192.0.2.7", "192.0.2.99", "192.0.2.66"
NEW_YEAR_2024 = 3913056000
DISCOVER, OFFER, ACKNOWLEDGE = 1, 2, 5
FIRST_SEQUENCE = 2**32 - 1000
HOLDING_ANSWER = b"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"
BURST_BODY = bytes(number % 251 for number in range(65_536))
BURST_ANSWER = b"HTTP/1.0 200 OK\r\nContent-Length: 65536\r\n\r\n" + BURST_BODY
BURST_SEGMENT_BYTES, BURST_TIMEOUT = 1400, 1.0
# Answers about these names hold records of other names and classes: the one of class IN for the name itself, or for
# the name that its aliases lead to, whatever their order, is the only one that tells its address, and "astray.test"
# has none.
ASTRAY = {
    b"crowded.test.": [DNSRR(rrname="elsewhere.test", rdata=STRANGER),
                       DNSRR(rrname="crowded.test", rclass=3, rdata=STRANGER),
                       DNSRR(rrname="crowded.test", type="CNAME", rdata="server.test"),
                       DNSRR(rrname="crowded.test", rdata=STRANGER),
                       DNSRR(rrname="SERVER.test", rdata=SERVER)],
    b"astray.test.": [DNSRR(rrname="astray.test", type="CNAME", rdata="b.test"),
                      DNSRR(rrname="c.test", rdata=STRANGER)]}


class ScriptedPeer:
    """Every name but "nowhere.test" and those in ASTRAY is an alias of SERVER, which serves `pages` by their paths.
    SILENT never answers, but STRANGER answers the echo requests sent to it, with their numbers. The connection is
    closed behind each page but those in `held_open`. A page goes all at once, whatever the guest's window says; what
    the guest had no room for is sent again once it says it has, in as much as its window takes at a time. A request
    sent again, as a guest does whose request a server slow to answer has not yet confirmed, is confirmed only. The first
    page of a path in `ending_later` has its end held back until the page has gone to as many other connections as the
    entry says.

    A connection to a port in `guessed_resets` has its page sent in two halves with two resets between them, at the
    number after the next and far on in the window, where only a stranger guessing would send them.

    A connection to a port in `stalled` has its SYN-ACK followed by a stranger's acknowledgement of a byte far beyond
    any the guest sent, with a window of none, and the first try of its request lost, so that only a try again brings
    the page.

    A connection to a port in `shut` is answered with HOLDING_ANSWER and closed along with the SYN-ACK, behind a
    window of none, so that the request never leaves; nothing the guest sends after the SYN is answered.

    While `rough` is set, the guest's first try of each segment is lost, and a page's segments arrive out of order,
    twice, and with a gap that is filled last.

    A connection to a port in `holding` is answered with HOLDING_ANSWER at once, before the request, behind a window
    of one byte, and then with more that the answer does not need; of the request, the server takes a byte every two
    seconds, so that the guest's FIN never goes out, and it never closes.

    While `crowding` is set, the answer of the time server comes behind as many datagrams as the guest keeps: half of
    them from a stranger, half from the time server in the client's mode.

    A connection to a port in `pouring` is sent as much as the guest's window says, in segments of 1,400 bytes and a few
    at a time, for as long as it lasts.

    A connection to a port in `bursting` is answered, once its request is in, with BURST_ANSWER in bursts of as many
    segments of 1,400 bytes as the port's entry says and the guest's window lets, back to back, as a server sends them
    whose window for sending is that large; it asks for segments of that size too. The next burst goes once the guest has
    confirmed all of the last; what it has not confirmed a second after it went is sent again.
    """

    def __init__(self):
        self.pages = {}
        self.held_open = set()
        self.rough = False
        self.holding = set()
        self.guessed_resets = set()
        self.shut = set()
        self.stalled = set()
        self.crowding = False
        self.pouring = set()
        self._poured = {}  # by the guest's port: the next byte to send, the next of the request, the last confirmed
        self._served = {}  # by the guest's port: the page's _Served
        self.ending_later = {}  # by path
        self._held_ends = {}  # by path: the end held back and the guest's ports that the page went to since
        self._trickled = {}  # by the guest's port: when a byte of its request was last taken
        self.bursting = {}  # by port: how many segments a burst holds
        self._bursts = {}  # by the guest's port
        self.wire = []  # every frame in both directions
        self._lost = set()
        self._sending = threading.Lock()
        self._listener = socket.create_server(("127.0.0.1", 0))
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()
        threading.Thread(target=self._resend_bursts, daemon=True).start()

    def arguments(self, **options):
        return plugged_into(f"socket,connect=127.0.0.1:{self._listener.getsockname()[1]}", **options)

    def send(self, *packets):
        """In one write, so that the guest takes them in as few turns as it can."""
        frames = [bytes(Ether(src=MAC, dst=GUEST_MAC) / packet).ljust(60, b"\0") for packet in packets]
        with self._sending:
            self.wire.extend(frames)
            self._socket.sendall(b"".join(struct.pack(">I", len(frame)) + frame for frame in frames))

    def flood(self, frame, count):
        """Sends the frame that many times as fast as the link takes it, and keeps none of them on the wire."""
        with self._sending:
            self._socket.sendall((struct.pack(">I", len(frame)) + frame) * count)

    def _serve(self):
        with self._listener:
            self._socket, _ = self._listener.accept()
        with self._socket, self._socket.makefile("rb") as stream:
            try:
                while length := stream.read(4):
                    frame = stream.read(*struct.unpack(">I", length))
                    self.wire.append(frame)
                    if answers := self._answers(Ether(frame)):
                        self.send(*answers)
            except ConnectionError:
                pass  # The machine was switched off.

    def _answers(self, frame):
        if ARP in frame:
            return [ARP(op="is-at", hwsrc=MAC, psrc=frame.pdst, hwdst=frame.hwsrc, pdst=frame.psrc)]
        if frame[IP].dst == SILENT and ICMP in frame and frame[ICMP].type == 8:
            echo = frame[ICMP]
            return [IP(src=STRANGER, dst=GUEST) / ICMP(type="echo-reply", id=echo.id, seq=echo.seq) / echo.load]
        if frame[IP].dst == SILENT:
            return []
        back = IP(src=GATEWAY if BOOTP in frame else frame[IP].dst, dst=GUEST)
        if ICMP in frame:
            echo = frame[ICMP]
            return [back / ICMP(type="echo-reply", id=echo.id, seq=echo.seq) / echo.load] if echo.type == 8 else []
        if UDP in frame:
            service = {67: self.dhcp, 53: self._dns, 123: self._time}[frame.dport]
            answer = back / UDP(sport=frame.dport, dport=frame.sport) / service(frame)
            return [*self._crowd(frame), answer] if frame.dport == 123 and self.crowding else [answer]
        if frame[TCP].dport in self.holding:
            return [back / segment for segment in self._hold(frame[TCP])]
        if frame[TCP].dport in self.stalled:
            return [back / segment for segment in self._stall(frame[TCP])]
        if frame[TCP].dport in self.shut:
            return [back / segment for segment in self._shut(frame[TCP])]
        if frame[TCP].dport in self.pouring:
            return [back / segment for segment in self._pour(frame[TCP])]
        if frame[TCP].dport in self.bursting:
            return [back / segment for segment in self._burst(frame[TCP])]
        return [back / segment for segment in self._tcp(frame[TCP])]

    @staticmethod
    def dhcp(question):
        kind = OFFER if ("message-type", DISCOVER) in question[DHCP].options else ACKNOWLEDGE
        return BOOTP(op=2, xid=question.xid, yiaddr=GUEST, chaddr=question.chaddr) / DHCP(options=[
            ("message-type", kind), ("server_id", GATEWAY), ("name_server", "10.0.2.3"), ("lease_time", 600), "end"])

    @staticmethod
    def _dns(frame):
        question = frame[DNS]
        answer = DNS(id=question.id, qr=1, rd=1, ra=1, qd=question.qd)
        if question.qd.qname == b"nowhere.test.":
            answer.rcode = "name-error"
        elif records := ASTRAY.get(question.qd.qname):
            answer.an = functools.reduce(operator.truediv, records)
        else:
            answer.an = (DNSRR(rrname=question.qd.qname, type="CNAME", rdata="server.test") /
                         DNSRR(rrname="server.test", rdata=SERVER))
        return answer.compress()

    @staticmethod
    def _time(_):
        return struct.pack(">BB38xII", 0x24, 2, NEW_YEAR_2024, 0)

    @staticmethod
    def _crowd(question):
        to = UDP(sport=123, dport=question.sport)
        stranger = IP(src=STRANGER, dst=GUEST) / to / struct.pack(">BB38xII", 0x24, 2, NEW_YEAR_2024 + 86400, 0)
        client = IP(src=question[IP].dst, dst=GUEST) / to / struct.pack(">BB38xII", 0x23, 0, NEW_YEAR_2024 + 86400, 0)
        return [stranger, client] * 8

    def _hold(self, asked):
        def segment(flags, sequence, payload=b""):
            return TCP(sport=asked.dport, dport=asked.sport, flags=flags, seq=sequence % 2**32, ack=taken % 2**32,
                       window=1) / payload

        request = self._request(asked)
        if asked.flags.S:
            taken, answer = asked.seq + 1, FIRST_SEQUENCE + 1
            self._trickled[asked.sport] = time.monotonic()
            more = [segment("A", answer + len(HOLDING_ANSWER) + at, b"z" * 1400) for at in range(0, 20 * 1400, 1400)]
            return [segment("SA", FIRST_SEQUENCE), segment("PA", answer, HOLDING_ANSWER), *more]
        if not request or time.monotonic() - self._trickled[asked.sport] < 2:
            return []
        self._trickled[asked.sport] = time.monotonic()
        taken = asked.seq + 1
        return [segment("A", asked.ack)]

    @staticmethod
    def _shut(asked):
        if not asked.flags.S:
            return []

        def segment(flags, sequence, payload=b""):
            return TCP(sport=asked.dport, dport=asked.sport, flags=flags, seq=sequence, ack=asked.seq + 1,
                       window=0) / payload

        answer = FIRST_SEQUENCE + 1
        return [segment("SA", FIRST_SEQUENCE), segment("PA", answer, HOLDING_ANSWER),
                segment("FA", answer + len(HOLDING_ANSWER))]

    def _stall(self, asked):
        if asked.flags.S:
            stranger = TCP(sport=asked.dport, dport=asked.sport, flags="A", seq=(FIRST_SEQUENCE + 40_000) % 2**32,
                           ack=(asked.seq + 100_001) % 2**32, window=0)
            return [*self._tcp(asked), stranger]
        if self._request(asked) and (asked.sport, asked.seq) not in self._lost:
            self._lost.add((asked.sport, asked.seq))
            return []
        return self._tcp(asked)

    @staticmethod
    def _request(asked):
        """What the segment carries, without the padding of a short frame."""
        return getattr(asked, "load", b"")[:asked.underlayer.len - 20 - 4 * asked.dataofs]

    def _pour(self, asked):
        request = self._request(asked)
        if asked.flags.S:
            self._poured[asked.sport] = [FIRST_SEQUENCE + 1, asked.seq + 1, None]
            return [TCP(sport=asked.dport, dport=asked.sport, flags="SA", seq=FIRST_SEQUENCE, ack=asked.seq + 1)]
        if asked.sport not in self._poured or asked.flags.R:
            return []
        poured = self._poured[asked.sport]
        poured[1] = max(poured[1], asked.seq + len(request) + (1 if asked.flags.F else 0))
        # What the guest did not take, having lost what came before or no room for it, is sent again.
        in_flight = (poured[0] - asked.ack) % 2**32
        if in_flight < 2**31 and (asked.ack == poured[2] and in_flight or in_flight > asked.window):
            poured[0] = asked.ack
        poured[2] = asked.ack
        segments = []
        edge = asked.ack + min(asked.window, 1400)  # one in flight, which the guest confirms before the next
        while 0 < (room := (edge - poured[0]) % 2**32) < 2**31:
            segments.append(TCP(sport=asked.dport, dport=asked.sport, flags="PA", seq=poured[0] % 2**32,
                                ack=poured[1] % 2**32) / (b"p" * min(room, 1400)))
            poured[0] += min(room, 1400)
        return segments

    def _tcp(self, asked):
        request = self._request(asked)
        if self.rough and (asked.flags.S or request) and (asked.sport, asked.seq) not in self._lost:
            self._lost.add((asked.sport, asked.seq))
            return []

        def segment(flags, sequence):
            return TCP(sport=asked.dport, dport=asked.sport, flags=flags, seq=sequence % 2**32,
                       ack=(asked.seq + max(len(request), 1)) % 2**32)

        if asked.flags.S:
            self._served.pop(asked.sport, None)
            return [segment("SA", FIRST_SEQUENCE)]
        if not request:
            if asked.flags.F:
                return [segment("A", asked.ack)]
            served = self._served.get(asked.sport)
            return [] if not served or asked.flags.R else served.again(asked)
        served = self._served.get(asked.sport)
        if served and (asked.seq + len(request) - served.taken) % 2**32 == 0:
            return [segment("A", asked.ack), *served.again(asked)]
        path = request.split()[1].split(b"?")[0].decode()
        page = self.pages.get(path, b"HTTP/1.0 404 Not Found\r\n\r\n")
        self._served[asked.sport] = _Served(asked, request, page, path not in self.held_open)
        segments = [segment("PA", asked.ack + at) / page[at:at + 500] for at in range(0, len(page), 500)]
        if asked.dport in self.guessed_resets:
            half = len(page) // 2
            segments = [segment("PA", asked.ack) / page[:half],
                        *(segment("R", asked.ack + half + off) for off in (1, 65534)),
                        segment("PA", asked.ack + half) / page[half:]]
        if path not in self.held_open:
            segments.append(segment("FA", asked.ack + len(page)))
        if path in self.ending_later:
            segments = self._end_later(path, asked.sport, segments)
        return [segments[1], segments[0], segments[0], *segments[2:], *segments[1:]] if self.rough else segments

    def _end_later(self, path, port, segments):
        if path not in self._held_ends:
            self._held_ends[path] = (port, segments.pop(), set())
            return segments
        first, end, since = self._held_ends[path]
        if first is not None and port != first:
            since.add(port)
            if len(since) == self.ending_later[path]:
                self._held_ends[path] = (None, None, since)
                segments.append(end)
        return segments

    def _burst(self, asked):
        request = self._request(asked)
        if asked.flags.S:
            self._bursts[asked.sport] = _Burst(asked, self.bursting[asked.dport])
            return [TCP(sport=asked.dport, dport=asked.sport, flags="SA", seq=FIRST_SEQUENCE, ack=asked.seq + 1,
                        options=[("MSS", BURST_SEGMENT_BYTES)])]
        burst = self._bursts.get(asked.sport)
        if not burst or asked.flags.R:
            return []
        with burst.lock:
            return burst.take(asked, request)

    def _resend_bursts(self):
        while True:
            time.sleep(BURST_TIMEOUT / 10)
            for burst in list(self._bursts.values()):
                with burst.lock:
                    segments = burst.overdue()
                if segments:
                    self.send(*(IP(src=burst.server, dst=GUEST) / segment for segment in segments))


class _Served:
    """A page sent all at once, and what of it goes again as the guest's window opens: where it stands, in offsets from
    the page's first byte."""

    def __init__(self, asked, request, page, closing):
        self.ports, self.start, self.taken = (asked.dport, asked.sport), asked.ack, asked.seq + len(request)
        self.page, self.closing = page, closing
        self.next = len(page) + closing  # the FIN counts as the byte after the page
        self.confirmed, self.window = 0, asked.window

    def again(self, asked):
        """For an acknowledgement of the guest's: once one that confirms nothing new opens its window, what it did not
        take is sent again from there; after that, what the window takes as it moves on."""
        confirmed = (asked.ack - self.start) % 2**32
        end = len(self.page) + self.closing
        if confirmed > end:
            return []
        if confirmed == self.confirmed and asked.window > self.window:
            self.next = confirmed
        self.confirmed, self.window = confirmed, asked.window
        segments = []
        while self.next < min(end, confirmed + asked.window):
            piece = self.page[self.next:min(confirmed + asked.window, self.next + 500)]
            last = self.closing and self.next + len(piece) == len(self.page)
            segments.append(TCP(sport=self.ports[0], dport=self.ports[1], flags="FA" if last else "PA",
                                seq=(self.start + self.next) % 2**32, ack=self.taken % 2**32) / piece)
            self.next += len(piece) + last
        return segments


class _Burst:
    """One connection's answer in bursts: where it stands, in offsets from the answer's first byte."""

    def __init__(self, syn, segments):
        self.lock = threading.Lock()
        self.server, self.ports = syn.underlayer.dst, (syn.dport, syn.sport)
        self.segments = segments
        self.taken = syn.seq + 1  # the next byte of the guest's that is awaited
        self.sent = self.confirmed = 0  # the FIN counts as the byte after the answer
        self.started = False
        self.window = 0
        self.sent_at = time.monotonic()

    def take(self, asked, request):
        """What goes back for a segment of the guest's."""
        answer = []
        if asked.seq == self.taken and (request or asked.flags.F):
            self.taken += len(request) + (1 if asked.flags.F else 0)
            answer = [self._segment("A", self.sent)]
        if request and not self.started:
            self.started, self.window = True, asked.window
            return self._next()
        confirmed = (asked.ack - FIRST_SEQUENCE - 1) % 2**32
        if self.started and self.confirmed <= confirmed <= self.sent:
            self.confirmed, self.window = confirmed, asked.window
            if self.confirmed == self.sent:
                return self._next() or answer
        return answer

    def overdue(self):
        if self.confirmed == self.sent or time.monotonic() - self.sent_at < BURST_TIMEOUT:
            return []
        return self._segments(self.confirmed, self.sent)

    def _next(self):
        end = min(self.sent + self.segments * BURST_SEGMENT_BYTES, len(BURST_ANSWER) + 1,
                  self.confirmed + self.window)
        segments = self._segments(self.sent, end)
        self.sent = max(self.sent, end)
        return segments

    def _segments(self, start, end):
        segments = []
        for at in range(start, end, BURST_SEGMENT_BYTES):
            payload = BURST_ANSWER[at:min(end, at + BURST_SEGMENT_BYTES)]
            last = at + len(payload) == len(BURST_ANSWER) and end > len(BURST_ANSWER)
            if payload or last:
                segments.append(self._segment("FA" if last else "PA", at) / payload)
        if segments:
            self.sent_at = time.monotonic()
        return segments

    def _segment(self, flags, at):
        return TCP(sport=self.ports[0], dport=self.ports[1], flags=flags, seq=(FIRST_SEQUENCE + 1 + at) % 2**32,
                   ack=self.taken % 2**32)
