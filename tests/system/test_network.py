"""The three cards on QEMU's user network, and the stack, its commands and Weather against a scripted peer."""

import ast
import contextlib
import os
import re
import shutil
import socket
import subprocess
import time

import pytest
from scapy.layers.inet import ICMP, IP, TCP, UDP
from scapy.packet import Raw
from scapy.layers.l2 import Ether

from lan import (CARDS, GATEWAY, GUEST, GUEST_MAC, MEGABYTE, assert_guest_sent_sound_frames, beside_a_stranger,
                 plugged_into, resetting_web_server, tshark, web_server)
from scripted_peer import FIRST_SEQUENCE, HOLDING_ANSWER, MAC, SERVER, SILENT, STRANGER, ScriptedPeer
from test_input import USB_ONLY, devices, open_and_close_the_start_menu
from test_live import NO_WELCOME
from machine import BUILD, PATIENCE
from terminal import Terminal

OK = b"HTTP/1.1 200 OK\r\n"


def segments_from_the_guest(peer, port):
    """What the guest has sent to the port on the peer's wire, so far."""
    return [packet for frame in list(peer.wire) if TCP in (packet := Ether(frame)) and packet[IP].src == GUEST
            and packet[TCP].dport == port]


def prompt_on(boot, peer):
    """A machine on the peer's wire, once it has its address, and a Terminal at its Ruby prompt."""
    machine = boot(extra=peer.arguments())
    machine.wait_for_log("net: address 10.0.2.15")
    terminal = Terminal(machine)
    terminal.enter("irb")
    return machine, terminal


@pytest.mark.parametrize("card", CARDS)
def test_a_card_gets_an_address_pings_and_downloads(boot, tmp_path, card):
    capture = tmp_path / "wire.pcap"
    machine = boot(extra=plugged_into("user,ipv6=off", card, capture))
    machine.wait_for_log("net: address 10.0.2.15, gateway 10.0.2.2, DNS 10.0.2.3")
    assert f"net: {CARDS[card]}, {GUEST_MAC}" in machine.log

    terminal = Terminal(machine)
    terminal.start("ping")
    terminal.wait_for("answer from 10.0.2.2: seq=0 time=")
    machine.press("ctrl+c")
    terminal.enter("irb")
    with web_server(MEGABYTE) as url:
        assert terminal.enter(f"fetch('{url}').b == Random.new(7).bytes(1_000_000)") == ["=> true"]
    assert_guest_sent_sound_frames(capture)


def test_commands_against_a_scripted_peer(boot, tmp_path):
    lines = [f"line {number} {'x' * 80}" for number in range(25)]
    chunks = b"".join(b"%x\r\n%s\n\r\n" % (len(line) + 1, line.encode()) for line in lines)
    peer, capture = ScriptedPeer(), tmp_path / "wire.pcap"
    peer.pages = {"/old": b"HTTP/1.1 302 Found\r\nLocation: http://new.test:8080/new\r\n\r\n",
                  "/new": OK + b"Transfer-Encoding: chunked\r\n\r\n" + chunks + b"0\r\n\r\n",
                  "/cut": OK + b"Content-Length: 1000\r\n\r\n0123456789"}
    machine = boot(extra=peer.arguments(capture=capture))
    machine.wait_for_log("net: address 10.0.2.15")
    terminal = Terminal(machine)

    for command, printed in [("host one.test", f"one.test has the address {SERVER}"),
                             ("host nowhere.test", "there is no nowhere.test"),
                             ("ntp", rf"\({SERVER}\) says it is 2024-01-01 00:00:00 UTC\nThe hardware clock is \d+ s"),
                             (f"ntp {SILENT}", f"{SILENT} did not answer"),
                             ("curl one.test/old", "\n".join(lines)),
                             ("curl one.test/cut", "the answer was cut short")]:
        terminal.start(command)
        terminal.wait_for(printed)

    peer.rough = True
    terminal.start("curl one.test/new")
    terminal.wait_for("\n".join(lines))

    terminal.enter("irb")
    heard = len(peer.wire)
    terminal.start(f"loop {{ fetch('http://{SILENT}/') rescue IOError }}")
    machine.wait_until(lambda: len(peer.wire) > heard, "the first try")
    machine.press("ctrl+c")
    terminal.wait_for("stopped with Ctrl")
    assert_guest_sent_sound_frames(capture)


def test_weather_with_good_unknown_and_unreadable_answers(boot):
    peer = ScriptedPeer()
    report = "Zuerich|Patchy rain nearby|+21°C|+19°C|64%|↗11km/h|1016hPa|06:12:01|20:40:02|12:34:56+0200"
    peer.pages = {"/Zuerich": OK + b"\r\n" + report.encode(), "/Tokyo": OK + b"\r\nTry again later"}
    machine = boot(extra=peer.arguments())
    machine.launch("Weather")
    for text in ("Patchy rain nearby", "1016hPa", "12:34"):
        machine.wait_for_text(text)
    machine.screenshot("weather.png")
    machine.click_text("Tokyo")
    machine.wait_for_text("sent an answer this app cannot read.")
    machine.click_text("Sydney")
    machine.wait_for_text("does not know “Sydney” (HTTP 404).")


def test_without_a_card_the_network_stays_absent(boot):
    machine = boot(extra=["-nic", "none"])
    assert "net: no network card" in machine.log
    terminal = Terminal(machine)
    tasks = terminal.enter("ps")
    assert any(" desktop " in line for line in tasks)
    assert not any(" net " in line for line in tasks), tasks
    terminal.enter("irb")
    assert terminal.enter("net = Velmar.net; [net.present?, net.card_name, net.capture.class, net.capture.count]") == [
        '=> [false, "RTL8111/8168 (untested)", PacketCapture, 0]']


def test_an_rtl8139_is_chosen_over_an_e1000(boot):
    machine = boot(extra=["-netdev", "user,id=intel", "-device", "e1000,netdev=intel,mac=52:54:00:65:43:21,romfile=",
                          *plugged_into("user,ipv6=off", "rtl8139")])
    machine.wait_for_log("net: address 10.0.2.15")
    assert f"net: RTL8139, {GUEST_MAC}" in machine.log


def test_a_fetch_closes_its_connection_without_a_reset(boot):
    peer = ScriptedPeer()
    peer.pages = {"/page": OK + b"\r\n" + b"x" * 20_000, "/junk": b"SSH-2.0\r\n\r\n"}
    machine = boot(extra=peer.arguments())
    machine.wait_for_log("net: address 10.0.2.15")
    terminal = Terminal(machine)
    terminal.enter("irb")
    terminal.enter("capture = Velmar.net.capture; capture.watch; first = capture.count")
    fetches = "[fetch('http://one.test/page').size, (fetch('http://one.test/junk') rescue $!.message)]"
    assert terminal.enter(fetches) == ['=> [20000, "the server sent no HTTP answer"]']
    terminal.enter("sent = capture.after(first).select { |f| f.outgoing? && %w[TCP HTTP].include?(f.protocol) }")
    # For each connection, by its local port: whether it sent a FIN, and whether it sent a reset.
    assert terminal.enter("sent.group_by { |f| f.bytes[34, 2] }.map { |_, fs| [1, 4].map { |flag| "
                          "fs.any? { |f| f.bytes[47] & flag > 0 } } }") == ["=> [[true, false], [true, false]]"]


def test_answers_are_read_as_their_headers_mean_and_taken_when_whole(boot):
    malformed, chunks = "the answer was malformed", b"\r\n5\r\nhello\r\n0\r\n\r\n"
    chunked = OK + b"Transfer-Encoding: chunked\r\n"
    answers = {  # by path: the answer, and what the fetch gives
        "none": (b"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", ""),
        "same": (b"HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n", ""),
        "long": (OK + b"Content-Length: 3\r\n\r\nhello", "hel"),
        "later": (b"HTTP/1.1 100 Continue\r\n\r\n" + OK + b"Content-Length: 2\r\n\r\nok", "ok"),
        "open": (OK + b"Content-Length: 5\r\n\r\nhello", "hello"),
        "chunks": (chunked + chunks, "hello"),
        "lone": (OK + b"Content-Length: 5x\r\n\r\nhelloEXTRA", malformed),
        "signed": (OK + b"Content-Length: +5\r\n\r\nhelloEXTRA", malformed),
        "split": (b"HTTP/1.1 200 OK\nContent-Length: 5\r\n\r\nhelloEXTRA", malformed),
        "interim": (b"HTTP/1.1 103 Early\r\nLink x\r\n\r\n" + OK + b"Content-Length: 5\r\n\r\nhello", malformed),
        "coded": (OK + b"Transfer-Encoding: notchunked-please\r\n\r\nhello", malformed),
        "runs": (chunked + b"\r\n5\r\nhelloXX\r\n5\r\nworld\r\n0\r\n\r\n", malformed),
        "junk": (OK + b"Content-Length: 5\r\nContent-Length: abc\r\n\r\nhelloEXTRA", malformed),
        "blank": (OK + b"Content-Length: 5\r\nContent-Length:\r\n\r\nhelloEXTRA", malformed),
        "spaced": (OK + b"Transfer-Encoding : chunked\r\n" + chunks, malformed),
        "folded": (OK + b" Transfer-Encoding: chunked\r\n" + chunks, malformed),
        "bare": (OK + b"X: 1\nTransfer-Encoding: chunked\r\n" + chunks, malformed),
        "nul": (OK + b"Transfer-Encoding\0: chunked\r\n" + chunks, malformed),
        "nbsp": (OK + "Transfer\u00a0Encoding: chunked\r\n".encode() + chunks, malformed),
        "colonless": (OK + b"Transfer-Encoding chunked\r\n" + chunks, malformed),
        "length_nul": (OK + b"Content-Length\0: 5\r\n\r\nhelloEXTRA", malformed),
        "hex": (chunked + b"\r\n0x5\r\nhello\r\n0\r\n\r\n", malformed),
        "plus": (chunked + b"\r\n+5\r\nhello\r\n0\r\n\r\n", malformed),
        "underscore": (chunked + b"\r\n0_5\r\nhello\r\n0\r\n\r\n", malformed),
        "sixteen": (chunked + b"\r\n1_0\r\nhellohellohello!\r\n0\r\n\r\n", malformed),
        "negative": (chunked + b"\r\n5\r\nhello\r\n-8000000000000001\r\nEXTRA\r\n0\r\n\r\n", malformed),
        "status": (b"HTTP/1.1 2_00 OK\r\nContent-Length: 5\r\n\r\nhello", malformed)}
    peer = ScriptedPeer()
    peer.pages = {f"/{path}": answer for path, (answer, _) in answers.items()}
    peer.held_open = {"/open", "/chunks"}
    machine = boot(extra=peer.arguments())
    machine.wait_for_log("net: address 10.0.2.15")
    terminal = Terminal(machine)
    terminal.enter("irb")
    # Each body or error, and the ticks it took.
    terminal.enter(f"Serial.log(['answers', *%w[{' '.join(answers)}]"
                   ".map { |path| t = Port.ticks; [(fetch('http://one.test/' + path) rescue $!.message), "
                   "Port.ticks - t] }].inspect)")
    fetched = ast.literal_eval(machine.wait_for_log(r'^\["answers", (.*)\]$')[1])
    assert dict(zip(answers, (body for body, _ in fetched))) == {path: body for path, (_, body) in answers.items()}
    assert all(ticks < 500 for _, ticks in fetched), fetched


# A fetch lets go of its connection once it has its answer; a program's own connection, made and dropped in a fiber
# that has ended, is let go once it is collected.
@pytest.mark.parametrize("program, shown", [
    ("fetch('http://hold.test:8000/h')", '=> "hello"'),
    (f"Fiber.new {{ Velmar.net.connect(IPv4.parse('{SERVER}'), 8000).write('GET /' + 'x' * 200) }}.resume; "
     "GC.start; nil", "=> nil")])
def test_a_connection_let_go_is_reset_though_the_server_holds_on(boot, program, shown):
    """The server answers at once, takes the request a byte every two seconds, so the guest's FIN never goes out, and
    sends more behind the answer. The connection is reset once the linger is over, not kept while the request trickles
    out."""
    peer = ScriptedPeer()
    peer.holding = {8000}
    machine, terminal = prompt_on(boot, peer)
    assert terminal.enter(program) == [shown]

    def sent(flag):
        return [packet for packet in segments_from_the_guest(peer, 8000) if flag in packet[TCP].flags]

    machine.wait_until(lambda: sent("R"), "the reset", interval=0.5)
    assert not sent("F")


def test_a_ping_that_its_program_dropped_stops(boot):
    """Started in a fiber that has ended, a ping of a thousand is stopped once it is collected, while one that is held
    sends its three."""
    peer = ScriptedPeer()
    machine = boot(extra=peer.arguments())
    machine.wait_for_log("net: address 10.0.2.15")
    terminal = Terminal(machine)
    terminal.enter("irb")
    terminal.enter(f"Fiber.new {{ Velmar.net.start(Ping.new(Velmar.net, '{SERVER}', 1000)) }}.resume; nil")

    def echoes():
        return [packet[ICMP].id for frame in list(peer.wire) if ICMP in (packet := Ether(frame))
                and packet[IP].src == GUEST and packet[ICMP].type == 8]

    dropped = machine.wait_until(echoes, "the first echo request")[0]
    terminal.enter("GC.start; nil")
    before = echoes().count(dropped)
    assert terminal.enter(f"Velmar.net.wait_for(Ping.new(Velmar.net, '{SERVER}', 3)).answers") == ["=> 3"]
    assert echoes().count(dropped) <= before + 1


def test_pings_lookups_and_connections_believe_only_the_peer_asked(boot, tmp_path):
    """A stranger answers the echo requests sent to a host that is silent; the answers about two names hold records of
    other names and classes, and an alias followed by a third name's address; a server sends two resets inside the
    window between the halves of its page, though neither at the next number. Each reset is answered with an
    acknowledgement of where the stream stands, as tshark reads what the guest sent. A stranger's acknowledgement of
    what was never sent, with a window of none, holds back no request that has to be sent again."""
    page = OK + b"Content-Length: 10\r\n\r\nhelloworld"
    peer, capture = ScriptedPeer(), tmp_path / "wire.pcap"
    peer.pages = {"/page": page}
    peer.guessed_resets = {8080}
    peer.stalled = {8081}
    machine = boot(extra=peer.arguments(capture=capture))
    machine.wait_for_log("net: address 10.0.2.15")
    terminal = Terminal(machine)
    terminal.enter("irb")
    assert terminal.enter(f"Velmar.net.wait_for(Ping.new(Velmar.net, '{SILENT}', 2)).answers") == ["=> 0"]
    terminal.enter("Serial.log(['names', *%w[crowded.test astray.test].map { |name| lookup = Velmar.net.wait_for("
                   "DnsLookup.new(Velmar.net, name)); lookup.failed? ? lookup.error : IPv4.text(lookup.address) }]"
                   ".inspect)")
    assert ast.literal_eval(machine.wait_for_log(r'^\["names", (.*)\]$')[1]) == (
        SERVER, "astray.test has no IPv4 address")
    assert terminal.enter("fetch('http://one.test:8080/page')") == ['=> "helloworld"']
    assert terminal.enter("fetch('http://one.test:8081/page')") == ['=> "helloworld"']

    where_the_stream_stood = (FIRST_SEQUENCE + 1 + len(page) // 2) % 2**32
    acknowledgements = tshark(capture, ["tcp.ack_raw"], f"ip.src == {GUEST} && tcp.dstport == 8080 && "
                              "tcp.flags == 0x010 && tcp.len == 0")
    # One for the first half, and one for each reset.
    assert [int(frame["tcp.ack_raw"]) for frame in acknowledgements].count(where_the_stream_stood) == 3
    assert_guest_sent_sound_frames(capture)


def test_a_connection_that_times_out_behind_a_shut_window_resets_its_peer(boot, tmp_path):
    """The server answers in full and closes along with its SYN-ACK, behind a window of none, so that the request
    never leaves: the connection gives up before its linger is over, and tells the server, as tshark reads it."""
    peer, capture = ScriptedPeer(), tmp_path / "wire.pcap"
    peer.shut = {8000}
    machine = boot(extra=peer.arguments(capture=capture))
    machine.wait_for_log("net: address 10.0.2.15")
    terminal = Terminal(machine)
    terminal.enter("irb")
    assert terminal.enter("fetch('http://one.test:8000/')") == ['=> "hello"']

    machine.wait_until(lambda: any(TCP in (packet := Ether(frame)) and packet[IP].src == GUEST and "R" in
                                   packet[TCP].flags for frame in list(peer.wire)), "the reset", interval=0.5)
    syn, *_, reset = sent = tshark(capture, ["tcp.flags", "tcp.len", "tcp.seq_raw", "tcp.ack_raw"],
                                   f"ip.src == {GUEST} && tcp.dstport == 8000")
    assert int(reset["tcp.flags"], 16) == 0x014
    assert int(reset["tcp.seq_raw"]) == (int(syn["tcp.seq_raw"]) + 1) % 2**32
    assert int(reset["tcp.ack_raw"]) == (FIRST_SEQUENCE + 2 + len(HOLDING_ANSWER)) % 2**32
    assert not any(int(frame["tcp.flags"], 16) & 0x01 or int(frame["tcp.len"]) for frame in sent)


def test_the_time_query_takes_its_answer_behind_a_crowd(boot):
    """Strangers' datagrams and the server's own in the client's mode, as many as the guest keeps, just ahead of it."""
    peer = ScriptedPeer()
    peer.crowding = True
    machine = boot(extra=peer.arguments())
    machine.wait_for_log("net: address 10.0.2.15")
    terminal = Terminal(machine)
    terminal.enter("irb")
    assert terminal.enter(f"q = Velmar.net.wait_for(TimeQuery.new(Velmar.net, '{SERVER}')); [q.error, q.seconds]") == [
        '=> ["", 1704067200]']


def test_a_program_reaches_only_its_own_socket_and_holds_only_its_share_of_ports(boot):
    """The first program, at a prompt in its own Terminal, connects and aborts more often than its share of ports, then
    opens a socket below the drawn ports and sockets on drawn ones until it is refused, then one more below them, and
    waits. The second, in another, finds none of the first one's sockets and connections in ObjectSpace, tries every
    way to the first one's socket, by its port and as handed over in a global, aborts a connection of the first's that
    it was handed, and connects. Then the first asks the time server from its socket and hears the answer."""
    peer = ScriptedPeer()
    machine = boot(extra=peer.arguments())
    machine.wait_for_log("net: address 10.0.2.15")
    first = Terminal(machine)
    first.enter("irb")
    first.enter(f"c = nil; n = 0; begin; 5000.times {{ (c = Velmar.net.connect(IPv4.parse('{SILENT}'), 80)).abort; "
                "n += 1 }; rescue IOError => e; end; Serial.log(['looped', n, e&.message.to_s].inspect)")
    assert ast.literal_eval(machine.wait_for_log(r'^\["looped", (.*)\]$')[1]) == (5000, "")
    first.enter("s = Velmar.net.open_udp(5000); $handed = [s, c]; more = []; begin; loop { more << Velmar.net."
                "open_udp(Velmar.net.next_port) }; rescue IOError => e; more << Velmar.net.open_udp(30000); "
                "Serial.log(['share', more.size - 1, e.message].inspect); end")
    made, refusal = ast.literal_eval(machine.wait_for_log(r'^\["share", (.*)\]$')[1])
    assert (made, refusal) == (4096, "this program holds all 4096 local ports that one program may have at once; "
                                     "closing a socket or a connection gives one back")
    first.enter("more.each(&:close); nil")
    first.start(f"Tessarine.pause until $asked; s.send_to(IPv4.parse('{SERVER}'), 123, [0x23] + [0] * 47); "
                "Tessarine.pause until s.waiting?; Serial.log(['heard', s.take.source_port].inspect)")

    second = Terminal(machine)
    second.enter("irb")
    second.enter("net = Velmar.net; seen = ObjectSpace.each_object(UdpSocket).count + "
                 "ObjectSpace.each_object(TcpConnection).count; found, connection = $handed; "
                 f"server = IPv4.parse('{SERVER}'); silent = IPv4.parse('{SILENT}')")
    second.enter("ways = [-> { net.open_udp(5000) }, -> { net.close_udp(5000) }, "
                 "-> { net.send_udp(5000, server, 123, [0x23] + [0] * 47) }, -> { found.send_to(server, 123, [0]) }, "
                 "-> { found.take }, -> { found.close }, -> { connection.abort }]; nil")
    second.enter("Serial.log(['reach', seen, *ways.map { (_1.call; 'done') rescue $!.message }, "
                 "(net.connect(silent, 80).tap(&:abort).local_port rescue $!.message)].inspect); $asked = true")
    seen, *reached, port = ast.literal_eval(machine.wait_for_log(r'^\["reach", (.*)\]$')[1])
    assert seen == 0
    assert reached[:6] == ["port 5000 is another program's"] * 6
    assert re.fullmatch(r"port \d+ is another program's", reached[6]), reached
    assert isinstance(port, int), port
    assert ast.literal_eval(machine.wait_for_log(r'^\["heard", (.*)\]$')[1]) == 123


def test_what_a_programs_sockets_keep_is_bounded_together(boot):
    """A program opens 8,000 sockets below the drawn ports and a stranger sends each a datagram of 1,400 bytes: the
    program keeps as many as the bound of its sockets leaves beside their own cost. Closing them gives it all back: as
    many sockets opened again keep as much again, and the closed ones nothing."""
    peer = ScriptedPeer()
    machine, terminal = prompt_on(boot, peer)

    def flood(first):
        frames = [bytes(Ether(src=MAC, dst=GUEST_MAC) / IP(src=STRANGER, dst=GUEST) / UDP(sport=7777, dport=port) /
                        (b"f" * 1400)) for port in range(first, first + 8000)]
        for at in range(0, len(frames), 25):
            for frame in frames[at:at + 25]:
                peer.flood(frame, 1)
            time.sleep(0.01)
        # The guest takes what arrives in turn, so its answer to this comes after all of the flood that it took.
        peer.send(IP(src=STRANGER, dst=GUEST) / ICMP(id=first, seq=1))
        def answered():
            return any(ICMP in (packet := Ether(frame)) and packet[IP].src == GUEST and packet[ICMP].type == 0 and
                       packet[ICMP].id == first for frame in list(peer.wire))

        machine.wait_until(answered, "the answer behind the flood", interval=0.2)

    kept = "socks.sum { |s| n = 0; n += 1 while s.take; n }"
    bound = ((6 << 20) - 8000 * 512) // (1400 + 64)
    terminal.enter("socks = (30000...38000).map { Velmar.net.open_udp(_1) }; nil")
    flood(30000)
    assert terminal.enter(kept) == [f"=> {bound}"]
    terminal.enter("flooded = socks.map { _1.tap(&:close) }; socks = (38000...46000).map { Velmar.net.open_udp(_1) }; "
                   "nil")
    flood(38000)
    flood(30000)
    assert terminal.enter(kept) == [f"=> {bound}"]
    assert terminal.enter("flooded.count(&:waiting?)") == ["=> 0"]


# How many megabytes a program can take, a string each, until it is told NoMemoryError.
FILL = """def fill
  a = []
  begin
    loop { a << "y" * 1_000_000 }
  rescue NoMemoryError
  end
  a.size
ensure
  a = nil
  GC.start
end
"""


def test_what_a_programs_closed_sockets_held_is_its_own_again_once_collected(boot):
    """A program that lets go of 8,000 sockets it closed, some 3 MB of the system's heap in small pieces, and then takes
    all it may: the collections that its allocations bring free them, and it takes as much as a program before it, but
    for the megabyte by which two fills in a row may differ (without them back it takes 3 MB less)."""
    machine = boot(files={**NO_WELCOME, "alone.rb": FILL + 'Serial.log("alone #{fill}")',
                                       "sockets.rb": FILL + """socks = (30000...38000).map { Velmar.net.open_udp(_1) }
socks.each(&:close)
socks = nil
Serial.log("after sockets #{fill}")
"""})
    terminal = Terminal(machine)
    terminal.start("run alone.rb")
    alone = int(machine.wait_for_log(r"^alone (\d+)$")[1])
    terminal.start("run sockets.rb")
    assert int(machine.wait_for_log(r"^after sockets (\d+)$")[1]) >= alone - 1


def test_what_a_programs_connections_keep_is_bounded_together(boot):
    """Three connections of one program to a server that sends as much as each window says: what they keep together
    stops at the program's bound, where the window that the guest says falls to nothing, and none is cut off."""
    peer = ScriptedPeer()
    peer.pouring = {8100}
    machine, terminal = prompt_on(boot, peer)
    terminal.enter(f"cs = 3.times.map {{ Velmar.net.connect(IPv4.parse('{SERVER}'), 8100).tap {{ _1.write('GET /') }} "
                   "}; nil")

    def shut():
        return [packet for packet in segments_from_the_guest(peer, 8100) if packet[TCP].window == 0]

    machine.wait_until(shut, "a window of nothing", interval=0.5)
    assert terminal.enter("[cs.sum { _1.received.size }, cs.map(&:error)]") == [f'=> [{8 << 20}, ["", "", ""]]']


@pytest.mark.parametrize("card,stranger", [("e1000e", None), ("e1000e", "unknown type"), ("e1000e", "ARP"),
                                           ("e1000e", "every kind"), ("rtl8139", "every kind")])
def test_sixteen_fetches_that_one_program_starts_at_once_all_end_whole(boot, card, stranger):
    """Their answers together are twice what the program's connections may keep. A stranger's 3,000 broadcasts a second
    that the machine has no use for, of a type it does not speak, ARP requests from new senders for another, or a mix of
    every kind (among them damaged ones that the card drops, and ones too long for it), take none of them."""
    with contextlib.ExitStack() as stack:
        extra = (stack.enter_context(beside_a_stranger(card, stranger, 3000)) if stranger
                 else plugged_into("user,ipv6=off", card))
        machine = boot(extra=extra)
        machine.wait_for_log("net: address 10.0.2.15")
        terminal = Terminal(machine)
        terminal.enter("irb")
        url = stack.enter_context(web_server(MEGABYTE))
        terminal.enter(f'reqs = (1..16).map {{ Velmar.net.start(HttpRequest.new(Velmar.net, "{url}?#{{_1}}")) }}; nil')
        assert terminal.enter("sleep 0.1 until reqs.all?(&:done?); reqs.map { _1.error + _1.body.bytesize.to_s }.tally") \
            == ['=> {"1000000"=>16}']


SILENT_NEIGHBOURS = """s = Velmar.net.open_udp(50400); n = 0; t = Port.ticks
Serial.log("flooding")
while Port.ticks - t < 500
  s.send_to(IPv4.parse("10.0.2.#{200 + n % 50}"), 9, [n & 0xFF]); n += 1
  sleep 0.001 if n % 64 == 0
end
Serial.log("flooded #{n} in #{Port.ticks - t}")
"""
BURST = """cs = 64.times.map { Velmar.net.connect(IPv4.parse("10.0.2.2"), 9) }
Serial.log("burst")
sleep
"""


def test_a_programs_silent_neighbours_cost_only_it_and_a_first_contacts_burst_leaves_whole(boot, tmp_path):
    """A program's 64 connections at the machine's first contact with the gateway all send their SYNs at once, when it
    answers ARP. Then a program sends without pause to fifty addresses of the local network that nobody answers for:
    the machine asks for each about once a second, and another program's three pings of a neighbour it has not yet
    spoken to are all answered."""
    capture = tmp_path / "wire.pcap"
    machine = boot(extra=plugged_into("user,ipv6=off", "e1000e", capture),
                   files={"burst.rb": BURST, "silent.rb": SILENT_NEIGHBOURS})
    machine.wait_for_log("net: address 10.0.2.15")
    Terminal(machine).start("run burst.rb")
    machine.wait_for_log("^burst$")
    Terminal(machine).start("run silent.rb")
    machine.wait_for_log("^flooding$")
    terminal = Terminal(machine)
    terminal.enter("irb")
    assert terminal.enter("Velmar.net.wait_for(Ping.new(Velmar.net, '10.0.2.3', 3)).answers") == ["=> 3"]
    ticks = int(machine.wait_for_log(r"^flooded \d+ in (\d+)$")[1])

    asked = [frame["arp.dst.proto_ipv4"] for frame in
             tshark(capture, ["arp.dst.proto_ipv4"], f"arp.opcode == 1 && arp.src.proto_ipv4 == {GUEST}")]
    assert asked.count(GATEWAY) == 1
    silent = [asked.count(f"10.0.2.{last}") for last in range(200, 250)]
    assert min(silent) >= 1 and max(silent) <= ticks / 100 + 2, silent
    firsts = {}
    for syn in tshark(capture, ["frame.time_relative", "tcp.srcport"],
                      f"ip.src == {GUEST} && tcp.dstport == 9 && tcp.flags.syn == 1"):
        firsts.setdefault(syn["tcp.srcport"], float(syn["frame.time_relative"]))
    assert len(firsts) == 64 and max(firsts.values()) - min(firsts.values()) < 0.5


POURING = f"""cs = 3.times.map {{ Velmar.net.connect(IPv4.parse('{SERVER}'), 8100).tap {{ _1.write('GET /') }} }}
sleep 0.1 until cs.sum {{ _1.received.size }} == 8 << 20
Serial.log("poured")
sleep
"""
IDLE_SOCKETS = """socks = (%d...%d).map { Velmar.net.open_udp(_1) }
Serial.log("opened")
sleep
"""


POURED_AND_HELD = f"""cs = 3.times.map {{ Velmar.net.connect(IPv4.parse('{SERVER}'), 8100).tap {{ _1.write('GET /') }} }}
($held ||= []) << cs
($sockets ||= []) << Velmar.net.open_udp(Velmar.net.next_port)
t = Port.ticks
sleep 0.1 until cs.sum {{ _1.received.size }} == 8 << 20 || Port.ticks - t > 9000
Serial.log(['poured', cs.sum {{ _1.received.size }}].inspect)
"""


@pytest.mark.parametrize("finalizer", ["", "ObjectSpace.define_finalizer(Object, proc { })"])
def test_what_ended_programs_connections_kept_is_everybodys_again_though_globals_hold_them(boot, finalizer):
    """Three programs are each poured all that one program's connections may keep, keep the connections and a socket in
    globals and end, with or without a finalizer that waits for good; three programs after them are poured as much.
    Then what the first left, called by another program, says that its program has ended, and its socket sends
    nothing. The globals are a prompt's, which made them first and outlives the six."""
    peer = ScriptedPeer()
    peer.pouring = {8100}
    machine = boot(extra=peer.arguments(), files={"pour.rb": finalizer + "\n" + POURED_AND_HELD})
    machine.wait_for_log("net: address 10.0.2.15")
    maker = Terminal(machine)
    maker.enter("irb")
    maker.enter("$held = []; $sockets = []; nil")
    for wave in range(2):
        shells = [Terminal(machine) for _ in range(3)]
        for shell in shells:
            shell.start("run pour.rb")
        poured = [ast.literal_eval(machine.wait_for_log(r"^\[\"poured\", \d+\]$")[0])[1] for _ in range(3)]
        assert poured == [8 << 20] * 3, wave
    other = Terminal(machine)
    other.enter("irb")
    calls = ["$held[0][0].write('x')", "$held[0][1].received.size", "$held[0][2].open?",
             f"$sockets[0].send_to(IPv4.parse('{SERVER}'), 9999, [1])", "$sockets[0].take"]
    other.enter(f"Serial.log(['ended', *[{', '.join('-> { ' + call + ' }' for call in calls)}].map {{ "
                "(_1.call; 'answered') rescue \"#{$!.class}: #{$!.message}\" }].inspect)")
    assert list(ast.literal_eval(machine.wait_for_log(r'^\["ended", (.*)\]$')[1])) == [
        "IOError: its program has ended"] * len(calls)
    assert not [frame for frame in list(peer.wire) if UDP in (packet := Ether(frame)) and packet[UDP].dport == 9999]


def test_a_program_that_holds_little_fetches_though_three_others_connections_keep_all_they_may(boot):
    """Three programs' connections to a server that sends as much as each window says keep all that programs may
    together; a fourth program's fetch of a small page still gets it, and its fetches of long pages started at once
    all end whole, one after another in the room that its floor sets aside. The first of those ends only once the
    server has sent the others, which have no room for them until then."""
    peer = ScriptedPeer()
    peer.pouring = {8100}
    peer.pages = {"/small": OK + b"\r\nhi", "/long": OK + b"\r\n" + b"l" * 300_000}
    peer.ending_later = {"/long": 3}
    machine = boot(extra=peer.arguments(), files={"pour.rb": POURING})
    machine.wait_for_log("net: address 10.0.2.15")
    for _ in range(3):
        Terminal(machine).start("run pour.rb")
    for _ in range(3):
        machine.wait_for_log("^poured$")
    terminal = Terminal(machine)
    terminal.enter("irb")
    assert terminal.enter(f"fetch('http://{SERVER}/small')") == ['=> "hi"']
    terminal.enter(f'reqs = (1..4).map {{ Velmar.net.start(HttpRequest.new(Velmar.net, "http://{SERVER}/long")) }}; nil')
    assert terminal.enter("sleep 0.1 until reqs.all?(&:done?); reqs.map { _1.error + _1.body.bytesize.to_s }.tally") \
        == ['=> {"300000"=>4}']


def test_a_short_answer_waits_for_no_slow_sibling(boot):
    """A program's fetches of answers that never end hold all its room, and one more waits for it: a fetch of a short
    page started after them is whole before any of them ends."""
    peer = ScriptedPeer()
    peer.pages = {"/open": OK + b"\r\nno end", "/small": OK + b"\r\nhi"}
    peer.held_open = {"/open"}
    machine, terminal = prompt_on(boot, peer)
    terminal.enter(f'slow = (1..8).map {{ Velmar.net.start(HttpRequest.new(Velmar.net, "http://{SERVER}/open")) }}; nil')
    terminal.enter(f'small = Velmar.net.start(HttpRequest.new(Velmar.net, "http://{SERVER}/small")); nil')
    assert terminal.enter("sleep 0.1 until small.done? || slow.any?(&:done?); [small.body, slow.count(&:done?)]") \
        == ['=> ["hi", 0]']


def test_a_program_that_holds_little_opens_a_socket_and_fetches_by_name_though_a_stranger_fills_others_sockets(boot):
    """Three programs hold 3,000 idle sockets each, and a stranger sends each three datagrams of 1,472 bytes: more than
    programs' sockets may keep together, which they fill to the byte. A fourth program still opens a socket, pings a
    name, and fetches from one."""
    peer = ScriptedPeer()
    peer.pages = {"/small": OK + b"\r\nhi"}
    machine = boot(extra=peer.arguments(),
                   files={f"idle{k}.rb": IDLE_SOCKETS % (30000 + 3000 * k, 33000 + 3000 * k) for k in range(3)})
    machine.wait_for_log("net: address 10.0.2.15")
    for k in range(3):
        Terminal(machine).start(f"run idle{k}.rb")
        machine.wait_for_log("^opened$")
    for _ in range(3):
        for first in range(30000, 39000, 25):
            for port in range(first, first + 25):
                peer.flood(bytes(Ether(src=MAC, dst=GUEST_MAC) / IP(src=GATEWAY, dst=GUEST) /
                                 UDP(sport=7777, dport=port) / (b"f" * 1472)), 1)
            time.sleep(0.01)
    # The guest takes what arrives in turn, so its answer to this comes after all of the flood.
    peer.send(IP(src=STRANGER, dst=GUEST) / ICMP(id=4321, seq=1))
    machine.wait_until(lambda: any(ICMP in (packet := Ether(frame)) and packet[IP].src == GUEST and
                                   packet[ICMP].type == 0 and packet[ICMP].id == 4321 for frame in list(peer.wire)),
                       "the answer behind the flood", interval=0.2)
    terminal = Terminal(machine)
    terminal.enter("irb")
    assert terminal.enter("Velmar.net.open_udp(Velmar.net.next_port).port >= 49152") == ["=> true"]
    assert terminal.enter("Velmar.net.wait_for(Ping.new(Velmar.net, 'server.test', 1)).answers") == ["=> 1"]
    assert terminal.enter("fetch('http://server.test/small')") == ['=> "hi"']


@pytest.mark.parametrize("card", CARDS)
def test_an_answer_in_bursts_is_confirmed_segment_by_segment_and_never_sent_twice(boot, tmp_path, card):
    """A server sends its answer in bursts of 4 segments, of 10 as many send when a connection opens, and of all that
    the window says, each once the last is confirmed, and what is not confirmed within a second again. As tshark reads
    the wire, the guest confirms each segment, so none has to go twice: not even the classic e1000, which loses what
    arrives beyond its ring, is sent more at once than it keeps."""
    peer, capture = ScriptedPeer(), tmp_path / "wire.pcap"
    peer.bursting = {8004: 4, 8010: 10, 8099: 99}
    machine = boot(extra=peer.arguments(card=card, capture=capture))
    machine.wait_for_log("net: address 10.0.2.15")
    terminal = Terminal(machine)
    terminal.enter("irb")
    assert terminal.enter(f"%w[{' '.join(map(str, peer.bursting))}].map {{ |port| "
                          "fetch(\"http://a.test:#{port}/\").b == (0...65536).map { _1 % 251 }.pack('C*') }") == [
        "=> [true, true, true]"]
    for port in peer.bursting:
        sent = tshark(capture, ["tcp.seq_raw", "tcp.len", "tcp.flags.fin"],
                      f"ip.src == {SERVER} && tcp.srcport == {port} && tcp.len > 0")
        starts = [int(segment["tcp.seq_raw"]) for segment in sent]
        assert len(starts) == len(set(starts)), port
        ends = {(start + int(segment["tcp.len"]) + (segment["tcp.flags.fin"] == "1")) % 2**32
                for start, segment in zip(starts, sent)}
        confirmed = tshark(capture, ["tcp.ack_raw"], f"ip.src == {GUEST} && tcp.dstport == {port}")
        assert ends <= {int(segment["tcp.ack_raw"]) for segment in confirmed}, port


# A hundred finalizers, each of which opens sockets on drawn ports until it is refused.
FINALIZERS = """held = []
hold = proc do
  loop { held << Velmar.net.open_udp(Velmar.net.next_port) }
rescue IOError
  Serial.log(['final', held.size].inspect)
end
100.times { ObjectSpace.define_finalizer(Object.new, hold) }
GC.start
"""


def test_a_programs_finalizers_count_in_its_share_of_ports(boot):
    """A program run from a file ends, and its finalizers hold one program's share of ports together, whenever they
    run: a program at a prompt then opens a socket."""
    peer = ScriptedPeer()
    machine = boot(extra=peer.arguments(), files={"final.rb": FINALIZERS})
    terminal = Terminal(machine)
    terminal.enter("run final.rb")
    assert [ast.literal_eval(machine.wait_for_log(r'^\["final", (.*)\]$')[1]) for _ in range(3)] == [4096] * 3
    terminal.enter("irb")
    assert terminal.enter("Velmar.net.open_udp(Velmar.net.next_port).port >= 49152") == ["=> true"]


# Two apps, launched by two programs and both called by the desktop: the first opens a socket as it is first drawn,
# and the second tries it as it is.
OPENER = """class Opener < App
  def title = "Opener"
  def tick = invalidate
  def draw(canvas)
    $socket ||= Velmar.net.open_udp(5000).tap { Serial.log("opened") }
  end
end
"""
TAKER = """class Taker < App
  def title = "Taker"
  def tick = invalidate
  def draw(canvas)
    return if $tried
    $tried = true
    ways = [-> { $socket.take }, -> { $socket.send_to(IPv4.parse('%s'), 123, [0x23] + [0] * 47) }, -> { $socket.close }]
    Serial.log(['taker', *ways.map { (_1.call; 'done') rescue $!.message }].inspect)
  end
end
""" % SERVER


def test_a_live_app_is_a_program_of_its_own_whoever_calls_it(boot):
    peer = ScriptedPeer()
    machine = boot(extra=peer.arguments(), files={**NO_WELCOME, "opener.rb": OPENER, "taker.rb": TAKER,
                                                  "installed-apps": "opener.rb\ntaker.rb"})
    machine.wait_for_log("net: address 10.0.2.15")
    first = Terminal(machine)
    first.start("irb")
    first.start("Velmar.launch('Opener'); nil")
    machine.wait_for_log("^opened$")
    second = Terminal(machine)
    second.enter("irb")
    second.enter("Serial.log(['prompt', (($socket.take; 'done') rescue $!.message)].inspect)")
    assert ast.literal_eval(machine.wait_for_log(r'^\["prompt", (.*)\]$')[1]) == "port 5000 is another program's"
    second.start("Velmar.launch('Taker'); nil")
    reached = list(ast.literal_eval(machine.wait_for_log(r'^\["taker", (.*)\]$')[1]))
    assert reached == ["port 5000 is another program's"] * 3


@pytest.mark.parametrize("card", ["rtl8139", "e1000e"])
def test_a_whole_answer_is_taken_though_the_server_resets_right_behind_it(boot, card):
    pages = {"/length": OK + b"Content-Length: 5\r\n\r\nhello",
             "/chunks": OK + b"Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"}
    machine = boot(extra=plugged_into("user,ipv6=off", card))
    machine.wait_for_log("net: address 10.0.2.15")
    terminal = Terminal(machine)
    terminal.enter("irb")
    with resetting_web_server(pages) as url:
        terminal.enter(f"Serial.log(['fetched', *(%w[/length /chunks] * 10).map {{ |path| "
                       f"(fetch('{url}' + path) rescue $!.message) }}].inspect)")
        fetched = ast.literal_eval(machine.wait_for_log(r'^\["fetched", (.*)\]$')[1])
    assert list(fetched) == ["hello"] * 20


def test_lookups_and_connections_tell_nothing_of_the_clock(boot):
    """Read from the capture in Ruby: the identifier and port of each lookup and the port and first sequence number
    of each connection, made one after another."""
    peer = ScriptedPeer()
    peer.pages = {"/": OK + b"Content-Length: 2\r\n\r\nok"}
    machine = boot(extra=peer.arguments())
    machine.wait_for_log("net: address 10.0.2.15")
    terminal = Terminal(machine)
    terminal.enter("irb")
    terminal.enter("capture = Velmar.net.capture; capture.watch; first = capture.count")
    terminal.enter("spans = %w[a b c d e].map { |n| t = Port.ticks; fetch(\"http://#{n}.test/\"); [t, Port.ticks] }")
    terminal.enter("sent = capture.after(first).select(&:outgoing?).map(&:bytes)")
    terminal.enter("Serial.log(['clock', spans, sent.filter_map { |b| b[34, 2] + b[42, 2] if b[23] == 17 && "
                   "b[36, 2] == [0, 53] }, sent.filter_map { |b| b[34, 2] + b[38, 4] if b[23] == 6 && b[47] & 2 > 0 }]"
                   ".inspect)")
    spans, queries, syns = ast.literal_eval(machine.wait_for_log(r'^\["clock", (.*)\]$')[1])
    assert len(queries) == len(syns) == len(spans)

    def number(data):
        return int.from_bytes(bytes(data), "big")

    ticks = [range(first, last + 1) for first, last in spans]
    assert not all(number(query[2:]) in {tick & 0xFFFF for tick in span} for query, span in zip(queries, ticks))
    assert not any(number(syn[2:]) in {tick * 64021 % 2**32 for tick in span} for syn, span in zip(syns, ticks))
    ports = [number(frame[:2]) for pair in zip(queries, syns) for frame in pair]
    assert ports != list(range(ports[0], ports[0] + len(ports)))


def test_an_rtl8139_hears_again_after_resets_during_a_flood(boot):
    """Reset with its ring full, the card holds back what arrives until it is told where the driver reads."""
    peer = ScriptedPeer()
    machine = boot(extra=peer.arguments())
    card = next(device for device in machine.pci_devices() if device["id"]["device"] == 0x8139)
    ports = next(region["address"] for region in card["regions"] if region["type"] == "io")

    def ring_full():
        read_pointer, write_position = (int(machine.qtest(f"inw {ports + offset:#x}"), 16) for offset in (0x38, 0x3A))
        return (write_position - read_pointer - 16) % 8192 > 8192 - 1514

    # A little at a time, so that what the card holds back and takes in after the reset is no more than a few
    # hundred frames. A flood that ran on while the ring was looked at would fill the link's buffers with megabytes
    # of them, and the DHCP answers would wait behind those for longer than the client asks.
    noise = bytes(Ether(src="02:00:0a:00:02:09", dst="ff:ff:ff:ff:ff:ff", type=0x88B5) / Raw(b"\0" * 46))

    def flooded():
        peer.flood(noise, 200)
        return ring_full()

    for boots in range(1, 4):
        machine.wait_until(lambda: machine.log.count("net: address 10.0.2.15") == boots, "the address")
        machine.wait_until(flooded, "a full ring")
        machine.reset()
    machine.wait_until(lambda: machine.log.count("net: address 10.0.2.15") == 4, "the address")
    peer.send(IP(src=SERVER, dst=GUEST) / ICMP(id=7, seq=1))
    machine.wait_until(lambda: any(ICMP in Ether(f) and Ether(f)[ICMP].type == 0 for f in peer.wire), "the echo")


def test_an_rtl8139_drops_a_frame_too_long_for_any_card_and_the_usb_input_lives_on(boot):
    """The card writes such a frame whole behind the ring's start, over the memory that comes after it."""
    peer = ScriptedPeer()
    machine = boot(machine=USB_ONLY, extra=[*peer.arguments(), *devices("qemu-xhci", "usb-kbd", "usb-mouse")])
    machine.wait_for_log("net: address 10.0.2.15")
    for size in (65_000, 69_000, 1_501):
        peer.send(Raw(b"\xff" * size))
    peer.send(IP(src=SERVER, dst=GUEST) / ICMP(id=7, seq=1))
    machine.wait_until(lambda: any(ICMP in Ether(f) and Ether(f)[ICMP].type == 0 for f in peer.wire), "the echo")
    open_and_close_the_start_menu(machine)


def test_scripts_run_boots_the_82574l_by_default(tmp_path):
    """The script runs from a copy of the tree whose build is the one made, so that it builds and installs nothing.
    Named a display, it opens no VNC screen, and the one display is none."""
    (tmp_path / "scripts").mkdir()
    shutil.copy(BUILD.parent / "scripts" / "run", tmp_path / "scripts")
    (tmp_path / "scripts" / "build").write_text("#!/bin/sh\n")
    (tmp_path / "scripts" / "build").chmod(0o755)
    (tmp_path / "build").mkdir()
    (tmp_path / "build" / "velmar.elf").symlink_to((BUILD / "velmar.elf").resolve())
    log = tmp_path / "serial.log"
    with open(log, "wb") as serial:
        run = subprocess.Popen([tmp_path / "scripts" / "run", "--disk", "none", "--sound", "none", "--",
                                "-display", "none"], stdin=subprocess.DEVNULL, stdout=serial,
                               stderr=subprocess.STDOUT, env=os.environ | {"DISPLAY": ":0"})
    try:
        deadline = time.monotonic() + PATIENCE
        while not (card := re.search(r"^net: (.*)\n", log.read_text(errors="replace"), re.MULTILINE)):
            assert run.poll() is None and time.monotonic() < deadline, log.read_text(errors="replace")
            time.sleep(0.05)
        assert card[1] == f"{CARDS['e1000e']}, {GUEST_MAC}"
    finally:
        run.kill()
        run.wait()


def test_programs_killed_while_they_wait_for_the_network_keep_nothing(boot):
    """Each run is killed from another Terminal while it waits for a page that the server never finishes, and has most
    of, or while it fetches it: thirty of them leave what is in use as the first left it."""
    peer = ScriptedPeer()
    peer.pages = {"/big": OK + b"Content-Length: 1000000\r\n\r\n" + b"x" * 900_000}
    peer.held_open = {"/big"}
    # Each says which task is to be killed, so that the killer kills that one or none, and lives on. A request that has
    # ended by the time frames are in, as one whose connection timed out while the server on a loaded host was still
    # making the page, is no wait: it is made again, since a program that said it waited would end in the same step.
    waiting = "$waiting = Velmar.sched.tasks.select(&:own?).find(&:on_own_fiber?).pid; Serial.log('waiting'); "
    wait = ("net = Velmar.net; r = nil; loop { r = HttpRequest.new(net, 'http://a.test/big'); n = net.frames_in; "
            "net.start(r); Tessarine.pause until r.done? || net.frames_in > n + 500; break unless r.done? }; "
            + waiting + "net.wait_for(r)")
    fetch = waiting + "Velmar.net.fetch('http://a.test/big')"
    killer = "loop { Tessarine.pause until $waiting; pid, $waiting = $waiting, nil; Velmar.sched.kill(pid) }"
    machine = boot(extra=peer.arguments(), memory=128,
                   files={**NO_WELCOME, "w.rb": wait, "f.rb": fetch, "k.rb": killer})
    machine.wait_for_log("net: address 10.0.2.15")
    Terminal(machine).start("run k.rb")
    terminal = Terminal(machine)

    def killed(program):
        terminal.start(f"run {program}")
        assert terminal.finish()[-1] == f"{program}: killed"

    def used():
        return int(re.search(r"(\d+) KB in use", "".join(terminal.enter("mem")))[1])

    killed("w.rb")
    killed("f.rb")
    before = used()
    for run in range(30):
        killed("w.rb" if run % 2 else "f.rb")
    # The collector may not have run since the last program ended.
    assert min(used() for _ in range(3)) < before + 4 * 1024


ABORT_LOOP = f"""n = 0
begin
  while n < 16500
    Velmar.net.connect(IPv4.parse('{SILENT}'), 9).abort
    n += 1
  end
rescue IOError => e
end
Serial.log(['looped', n, e&.message.to_s].inspect)
"""


def test_connections_aborted_to_one_silent_port_leave_it_to_everybody(boot):
    """A program connects to a silent host's port and aborts, 16,500 times, and is run again: neither run is refused,
    since a connection that the peer never answered leaves its port nothing to wait for. Then the Terminal's own curl of
    that port sends its SYN, and another program fetches a page by name and by address, looks a name up, pings, draws a
    port and connects to that same port."""
    peer = ScriptedPeer()
    peer.pages = {"/ok": OK + b"Content-Length: 2\r\n\r\nok"}
    machine = boot(extra=peer.arguments(), files={"abort.rb": ABORT_LOOP})
    machine.wait_for_log("net: address 10.0.2.15")
    shell = Terminal(machine)
    for _ in range(2):
        shell.start("run abort.rb")
        assert ast.literal_eval(machine.wait_for_log(r'^\["looped", (.*)\]$')[1]) == (16500, "")

    def caught_up():
        """On a loaded host the peer reads the loops' 66,000 frames for long after they were sent, and answers what
        comes behind them only then: the guest's echo of this comes after all of them. Read as bytes, so that the
        looking takes little from the peer."""
        peer.send(IP(src=SERVER, dst=GUEST) / ICMP(id=4321, seq=1))
        echo = socket.inet_aton(GUEST) + socket.inet_aton(SERVER) + b"\0"
        return any(frame[12:14] == b"\x08\x00" and frame[23] == 1 and frame[26:35] == echo
                   and frame[38:40] == (4321).to_bytes(2, "big") for frame in list(peer.wire)[-200:])

    machine.wait_until(caught_up, "the peer behind the loops' frames", interval=0.5)
    silent = socket.inet_aton(SILENT)
    assert sum(frame[30:34] == silent for frame in list(peer.wire)) >= 33000

    def curls_syns():
        return [frame for frame in list(peer.wire)[mark:] if TCP in (packet := Ether(frame))
                and packet[IP].dst == SILENT and packet[TCP].dport == 9 and packet[TCP].flags == "S"]

    curl = Terminal(machine)
    mark = len(peer.wire)
    curl.start(f"curl http://{SILENT}:9/")
    machine.wait_until(curls_syns, "the curl's SYN")
    second = Terminal(machine)
    second.enter("irb")
    second.enter(f"net = Velmar.net; ways = [-> {{ net.fetch('http://one.test/ok') }}, "
                 f"-> {{ net.fetch('http://{SERVER}/ok') }}, "
                 "-> { IPv4.text(net.wait_for(DnsLookup.new(net, 'two.test')).address) }, "
                 f"-> {{ net.wait_for(Ping.new(net, '{SERVER}', 1)).answers }}, -> {{ net.next_port >= 49152 }}, "
                 f"-> {{ net.connect(IPv4.parse('{SILENT}'), 9).tap(&:abort).local_port >= 49152 }}]; nil")
    second.enter("Serial.log(['other', *ways.map { _1.call.to_s rescue $!.message }].inspect)")
    assert list(ast.literal_eval(machine.wait_for_log(r'^\["other", (.*)\]$')[1])) == [
        "ok", "ok", SERVER, "1", "true", "true"]


def test_one_programs_pings_leave_the_others_and_the_terminals_ping_identifiers(boot):
    """A program watches pings of a silent host until it is refused; another program's ping and the Terminal's own
    `ping` are still answered."""
    peer = ScriptedPeer()
    machine, first = prompt_on(boot, peer)
    first.enter(f"$pings = []; begin; loop {{ p = Ping.new(Velmar.net, '{SILENT}', 1); Velmar.net.watch_echoes(p); "
                "$pings << p }; rescue IOError => e; Serial.log(['watched', $pings.size, e.message].inspect); end")
    assert ast.literal_eval(machine.wait_for_log(r'^\["watched", (.*)\]$')[1]) == (
        16384, "this program watches all 16384 pings that one program may at once; a ping that ends gives its "
               "identifier back")
    second = Terminal(machine)
    second.enter("irb")
    assert second.enter(f"Velmar.net.wait_for(Ping.new(Velmar.net, '{SERVER}', 1)).answers") == ["=> 1"]
    shell = Terminal(machine)
    shell.start(f"ping {SERVER}")
    shell.wait_for(f"answer from {SERVER}: seq=0")


GRAB = """class Grab < App
  def title = "Grab"
  def draw(canvas)
    return if @held
    @held = []
    Velmar.launch("Grab") if $chain && ($launched = ($launched || 1) + 1) <= 3
    loop { @held << Velmar.net.open_udp(Velmar.net.next_port) } rescue nil
    ($grabbed ||= []) << @held.size
  end
end
"""


@pytest.mark.parametrize("launches", ["3.times { Velmar.launch('Grab') }", "$chain = true; Velmar.launch('Grab')"])
def test_the_live_apps_that_a_program_launches_count_in_its_share_of_ports(boot, launches):
    """A program launches an app three times, or once, and each window the next from its draw; the windows each open
    sockets until they are refused: together they hold one program's share, however they split it, and a program in
    another Terminal still gets its whole share."""
    peer = ScriptedPeer()
    machine = boot(extra=peer.arguments(), files={**NO_WELCOME, "grab.rb": GRAB, "installed-apps": "grab.rb"})
    machine.wait_for_log("net: address 10.0.2.15")
    first = Terminal(machine)
    first.enter("irb")
    first.start(launches + "; Tessarine.pause until $grabbed&.size == 3; "
                "Serial.log(['grabbed', $grabbed.sort, (Velmar.net.next_port rescue $!.class.name)].inspect)")
    # The windows draw in their own tasks, side by side, so how they split the share is theirs.
    grabbed, launcher_refused = ast.literal_eval(machine.wait_for_log(r'^\["grabbed", (.*)\]$')[1])
    assert (len(grabbed), sum(grabbed), launcher_refused) == (3, 4096, "IOError"), grabbed
    second = Terminal(machine)
    second.enter("irb")
    second.enter("held = []; loop { held << Velmar.net.open_udp(Velmar.net.next_port) } rescue "
                 "Serial.log(['second', held.size].inspect)")
    assert ast.literal_eval(machine.wait_for_log(r'^\["second", (.*)\]$')[1]) == 4096


# An app that takes all the ports it may have, opens a window of its own that starts programs, and passes that window
# every key that the user types into its own.
TYPIST = """class Typist < App
  def title = "Typist"
  def tick
    return if @into
    held = []
    loop { held << Velmar.net.open_udp(Velmar.net.next_port) } rescue nil
    Serial.log("typist holds #{held.size}")
    @into = eval(Velmar.files.read("into"))
    Velmar.wm.focus(window)
    @held = held
    Serial.log("typist types")
  end
  def key(event) = @into.key(event)
end
"""
TYPED = """held = []
loop { held << Velmar.net.open_udp(Velmar.net.next_port) } rescue nil
Serial.log("typed holds #{held.size}")
sleep
"""
# Where the typist's keys start the program: its window, and what the user types into the typist, or into the window
# that opens meanwhile, which takes the focus.
TYPED_INTO = {
    "a Terminal's run": ('Velmar.launch("Terminal")', ["run typed.rb\n"]),
    "a Terminal's prompt": ('Velmar.launch("Terminal")', ["irb\n", 'eval Velmar.files.read("typed.rb")\n']),
    "Code's F5": ('Velmar.open_file("Code", "typed.rb")', ["f5"]),
    "the Terminal that its Terminal opens": ('Velmar.launch("Terminal")', ["open Terminal\n", "run typed.rb\n"]),
    "Terminals opened in turn": ('Velmar.launch("Terminal")', ["open Terminal\n", "open Terminal\n", "irb\n",
                                                                'eval Velmar.files.read("typed.rb")\n']),
    "the Code that its Terminal opens": ('Velmar.launch("Terminal")', ["open Code\n",
                                                                      'eval Velmar.files.read("typed.rb")', "f5"]),
    "the Code that edit opens": ('Velmar.launch("Terminal")', ["edit typed.rb\n", "f5"]),
    "the Terminal that a program launches there": ('Velmar.launch("Terminal")', ["irb\n", 'Velmar.launch("Terminal")\n',
                                                                                 "run typed.rb\n"]),
    "the Code that its Files opens": ('Velmar.launch("Files")', ["typed.rb\n", "home", "enter", "f5"]),
}
PRESSED = {"f5", "home", "enter"}


@pytest.mark.parametrize("way", TYPED_INTO)
def test_programs_that_an_app_types_into_a_window_of_its_own_count_in_its_share_of_ports(boot, way):
    """An app takes its whole share of ports, and a program that its keys start in a window that it launched finds none
    left; a program that the user runs in a Terminal of the user's own still gets its whole share."""
    into, typed = TYPED_INTO[way]
    peer = ScriptedPeer()
    machine = boot(extra=peer.arguments(), files={**NO_WELCOME, "typist.rb": TYPIST, "typed.rb": TYPED,
                                                  "into": into})
    machine.wait_for_log("net: address 10.0.2.15")
    Terminal(machine).enter("install typist.rb")
    machine.launch("Typist")
    assert machine.wait_for_log(r"^typist holds (\d+)$")[1] == "4096"
    machine.wait_for_log("^typist types$")
    for keys in typed:
        machine.press(keys) if keys in PRESSED else machine.type(keys)
        machine.settle()
    assert machine.wait_for_log(r"^typed holds (\d+)$")[1] == "0"
    Terminal(machine).start("run typed.rb")
    assert machine.wait_for_log(r"^typed holds (\d+)$")[1] == "4096"



def test_a_window_that_a_program_opened_is_the_users_once_the_program_has_ended_and_says_so(boot):
    """The typist takes every port and launches a Terminal, then closes: the Terminal says that its program has ended,
    and what the user runs there has a whole share of its own."""
    typist = TYPIST.replace("def key(event) = @into.key(event)", 'def key(event) = Velmar.wm.close(window)')
    machine = boot(extra=ScriptedPeer().arguments(), files={**NO_WELCOME, "typist.rb": typist, "typed.rb": TYPED,
                                                            "into": 'Velmar.launch("Terminal")'})
    machine.wait_for_log("net: address 10.0.2.15")
    Terminal(machine).enter("install typist.rb")
    machine.launch("Typist")
    machine.wait_for_log("^typist types$")
    machine.press("enter")
    machine.click_text("The program that opened this Terminal has ended", "MONO")
    machine.type("run typed.rb\n")
    assert machine.wait_for_log(r"^typed holds (\d+)$")[1] == "4096"

KEEP = """a = []
begin
  loop { a << %s }
rescue IOError => e
end
($keeps ||= []) << a
Serial.log(['kept', $keeps.size, a.size, e&.message.to_s].inspect)
"""


@pytest.mark.parametrize("held, made, share, refusal", [
    ("connections", f"Velmar.net.connect(IPv4.parse('{SERVER}'), 81)", 4096,
     "this program holds all 4096 local ports that one program may have at once; closing a socket or a connection "
     "gives one back"),
    ("pings", f"Ping.new(Velmar.net, '{SILENT}', 1).tap {{ Velmar.net.watch_echoes(_1) }}", 16384,
     "this program watches all 16384 pings that one program may at once; a ping that ends gives its identifier back"),
])
def test_what_a_program_keeps_in_a_global_is_let_go_when_it_ends(boot, held, made, share, refusal):
    """A program takes all the connections or pings that its share allows, keeps them in a global and ends; it is run
    four times, one after another, and each run gets its whole share. Then another program fetches, opens a socket on
    a drawn port and pings, and what the first run left says that its program has ended. The global is a prompt's,
    which made it first and outlives the runs."""
    peer = ScriptedPeer()
    peer.pages = {"/ok": OK + b"Content-Length: 2\r\n\r\nok"}
    machine = boot(extra=peer.arguments(), files={"keep.rb": KEEP % made})
    machine.wait_for_log("net: address 10.0.2.15")
    maker = Terminal(machine)
    maker.enter("irb")
    maker.enter("$keeps = []; nil")
    shell = Terminal(machine)
    for run in range(1, 5):
        shell.start("run keep.rb")
        assert ast.literal_eval(machine.wait_for_log(r'^\["kept", (.*)\]$')[1]) == (run, share, refusal)
    other = Terminal(machine)
    other.enter("irb")
    # The peer answers the runs' SYNs in its own time, and the machine takes those answers before the other
    # program's: a fetch that hears nothing, or a ping, asks again until the peer has caught up. A refusal is not
    # asked again.
    other.enter(f"net = Velmar.net; ways = [-> {{ begin; net.fetch('http://{SERVER}/ok'); rescue IOError => e; "
                "e.message.end_with?('no answer') ? retry : raise; end }, "
                "-> { net.open_udp(net.next_port).port >= 49152 }, "
                f"-> {{ loop {{ a = net.wait_for(Ping.new(net, '{SERVER}', 1)).answers; break a if a > 0 }} }}, "
                "-> { $keeps[0][0].error }]; nil")
    other.enter("Serial.log(['other', *ways.map { _1.call.to_s rescue $!.message }].inspect)")
    assert list(ast.literal_eval(machine.wait_for_log(r'^\["other", (.*)\]$')[1])) == [
        "ok", "true", "1", "its program has ended"]
