"""Vovu and tcpdump, checked frame by frame against the bytes on the wire and against tshark."""

import re

from scapy.layers.inet import ICMP, IP, TCP, UDP
from scapy.layers.l2 import Ether
from scapy.utils import wrpcap

from lan import GATEWAY, GUEST, GUEST_MAC, tshark
from scripted_peer import ScriptedPeer
from terminal import Terminal

VERDICTS = {"1": "correct", "0": "WRONG"}
LAYERS = ("icmp", "udp", "tcp")
FIELDS = ["frame.protocols", "eth.src", "arp.src.proto_ipv4", "arp.dst.proto_ipv4", "ip.src", "ip.dst", "ip.len",
          "ip.checksum", "ip.checksum.status", "udp.length", "tcp.len",
          *(f"{layer}.{field}" for layer in LAYERS for field in ("checksum", "checksum.status")),
          *(f"{layer}.{field}" for layer in ("udp", "tcp") for field in ("srcport", "dstport"))]


def copy_chosen_frame(machine):
    """Answers its header lines and the bytes of its dump."""
    machine.press("ctrl+c")
    machine.settle()
    headers, dump = machine.mailbox.copied_text().split("\n\n")
    return headers, bytes.fromhex("".join(line[6:55] for line in dump.splitlines()))


def protocol_of(frame):
    return [name for name in frame["frame.protocols"].split(":") if not name.startswith("data")][-1].upper()


def ends_of(frame):
    return f"{frame['ip.src'] or frame['arp.src.proto_ipv4']} → {frame['ip.dst'] or frame['arp.dst.proto_ipv4']}"


def expected_phrases(frame):
    """What the detail lines must say, according to tshark."""
    def checksum(layer):
        return f"checksum {frame[f'{layer}.checksum']}, {VERDICTS[frame[f'{layer}.checksum.status']]}"

    if not frame["ip.src"]:
        return [f"sender  {frame['arp.src.proto_ipv4']} at", f"target  {frame['arp.dst.proto_ipv4']} at"]
    phrases = [f"{ends_of(frame)}, {frame['ip.len']} bytes", "header " + checksum("ip")]
    phrases += ["  " + checksum(layer) for layer in LAYERS if frame[f"{layer}.checksum"]]
    if frame["udp.length"]:
        phrases += [f"port {frame['udp.srcport']} → {frame['udp.dstport']}, {int(frame['udp.length']) - 8} bytes"]
    if frame["tcp.len"]:
        phrases += [f"port {frame['tcp.srcport']} → {frame['tcp.dstport']},", f", {frame['tcp.len']} bytes of data"]
    return phrases


def make_traffic(peer, terminal):
    for command, printed in [("ntp", "hardware clock"), ("curl one.test", "hello")]:
        terminal.machine.type(command + "\n")
        terminal.wait_for(printed)
    ip = IP(src=GATEWAY, dst=GUEST)
    peer.send(ip / UDP(sport=67, dport=68) / peer.dhcp(Ether(peer.wire[0])))
    peer.send(IP(src=GATEWAY, dst=GUEST, chksum=1) / UDP(sport=40000, dport=40001, chksum=2) / b"odd")
    peer.send(ip / ICMP(type="echo-reply", chksum=3))
    peer.send(ip / TCP(sport=40002, dport=40003, chksum=4, options=[("MSS", 1400), ("WScale", 7)]))
    terminal.wait_for("40002 → 40003")


def test_viewer_and_tcpdump_agree_with_the_wire_and_with_tshark(boot, tmp_path):
    peer = ScriptedPeer()
    peer.pages = {"/": b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello"}
    machine = boot(extra=peer.arguments())
    machine.wait_for_log("net: address")
    first = len(peer.wire)

    terminal = Terminal(machine)
    terminal.enter("tcpdump")
    machine.type("open Vovu\n")
    machine.wait_for_text("No frames yet.")
    machine.press("f6")
    machine.type("icmp in")
    machine.wait_for_text("1 of 4 frames, listening")
    machine.press("up")
    assert copy_chosen_frame(machine)[1] == peer.wire[-1]
    machine.press("esc", "esc", "alt+tab")

    make_traffic(peer, terminal)
    machine.press("ctrl+c")
    count = int(terminal.wait_for(r"(\d+) frames printed")[1])
    last_page = terminal.lines()
    machine.press("pgup", "pgup")
    terminal.wait_for("ruby> tcpdump")
    printed = "\n".join(dict.fromkeys(terminal.lines() + last_page))
    listed = re.findall(r"^[\d.]+ (in|out) +(\w+) +(\S+ → \S+)", printed, re.MULTILINE)

    machine.press("alt+tab", "home")
    copies = []
    for _ in range(count):
        copies.append(copy_chosen_frame(machine))
        machine.press("down")
    machine.screenshot("vovu.png")
    # The card pads short frames after they were captured, and frames cross each other on the wire.
    machine.wait_until(lambda: len(peer.wire) >= first + count, "the last frame")
    assert sorted(dump.ljust(60, b"\0") for _, dump in copies) == sorted(peer.wire[first:])

    wrpcap(str(tmp_path / "copied.pcap"), [Ether(dump) for _, dump in copies])
    frames = tshark(tmp_path / "copied.pcap", FIELDS)
    assert {protocol_of(frame) for frame in frames} == {"ARP", "ICMP", "DNS", "NTP", "DHCP", "UDP", "TCP", "HTTP"}
    assert listed == [("out" if frame["eth.src"] == GUEST_MAC else "in", protocol_of(frame), ends_of(frame))
                      for frame in frames]
    for (headers, _), frame in zip(copies, frames):
        assert re.findall(r"^\w+", headers, re.MULTILINE)[-1] == protocol_of(frame)
        assert not [phrase for phrase in expected_phrases(frame) if phrase not in headers], headers
