"""How long a megabyte takes over HTTP under software emulation, on each card and with the capture viewer open; and
how long a program's 16 fetches of a megabyte at once take, beside a stranger's broadcasts that the machine ignores."""

import statistics

from lan import CARDS, MEGABYTE, beside_a_stranger, plugged_into, web_server
from measure import Figure, booted
from terminal import Terminal

LONGEST_DOWNLOAD_MS = 1000
IGNORED_A_SECOND = 3000

# It reports on the serial log, so that no screenshot disturbs it.
DOWNLOADS = ("desktop = Velmar.sched.tasks[0]; %s; 9.times { sleep 0.1; t, n = Port.ticks, desktop.runs; fetch('%s'); "
             "Serial.log(['took', Port.ticks - t, desktop.runs - n].join(' ')) }")


def download(terminal, url, before="nil"):
    """The median time in milliseconds, and the desktop's frames a second meanwhile."""
    terminal.start(DOWNLOADS % (before, url))
    runs = [terminal.machine.wait_for_log(r"^took (\d+) (\d+)", 0.2) for _ in range(9)]
    ticks, frames = ([int(run[group]) for run in runs] for group in (1, 2))
    return 10 * statistics.median(ticks), 100 * sum(frames) / sum(ticks)


SIXTEEN = ('reqs = (1..16).map { Velmar.net.start(HttpRequest.new(Velmar.net, "%s?#{_1}")) }; t = Port.ticks; '
           'sleep 0.01 until reqs.all?(&:done?); '
           'Serial.log(["sixteen", Port.ticks - t, reqs.count { _1.body.bytesize == 1_000_000 }].join(" "))')


def sixteen_fetches(extra):
    """How long in milliseconds they take together, and how many are whole."""
    with web_server(MEGABYTE) as url, booted(extra=extra) as machine:
        machine.wait_for_log("net: address")
        terminal = Terminal(machine)
        terminal.enter("irb")
        terminal.start(SIXTEEN % url)
        run = machine.wait_for_log(r"^sixteen (\d+) (\d+)", 0.2)
        return 10 * int(run[1]), int(run[2])


def figures():
    for card in CARDS:
        with web_server(MEGABYTE) as url, booted(extra=plugged_into("user,ipv6=off", card)) as machine:
            machine.wait_for_log("net: address")
            terminal = Terminal(machine)
            terminal.enter("irb")
            alone, frame_rate = download(terminal, url)
            yield Figure(f"1 MB over HTTP, {card}", alone, "ms", at_most=LONGEST_DOWNLOAD_MS)
            yield Figure(f"desktop frames meanwhile, {card}", frame_rate, "/s", at_least=30)
            watched, _ = download(terminal, url, "open_app 'Vovu'")
            yield Figure(f"1 MB with Vovu open, {card}", watched, "ms", peer="without", peer_value=alone, at_most=1.2)

    alone, _ = sixteen_fetches(plugged_into("user,ipv6=off", "e1000e"))
    yield Figure("16 fetches of 1 MB at once, e1000e", alone, "ms")
    for kind in ("unknown type", "ARP"):
        with beside_a_stranger("e1000e", kind, IGNORED_A_SECOND) as extra:
            beside, whole = sixteen_fetches(extra)
        name = f"16 fetches beside {IGNORED_A_SECOND:,}/s ignored, {kind}"
        yield Figure(f"{name}, whole", whole, "of 16", at_least=16)
        yield Figure(name, beside, "ms", peer="alone", peer_value=alone, at_most=1.5)
