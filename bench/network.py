"""How long a megabyte takes over HTTP under software emulation, on each card and with the capture viewer open."""

import statistics

from lan import CARDS, MEGABYTE, plugged_into, web_server
from measure import Figure, booted
from terminal import Terminal

LONGEST_DOWNLOAD_MS = 1000

# It reports on the serial log, so that no screenshot disturbs it.
DOWNLOADS = ("desktop = Velmar.sched.tasks[0]; %s; 9.times { sleep 0.1; t, n = Port.ticks, desktop.runs; fetch('%s'); "
             "Serial.log(['took', Port.ticks - t, desktop.runs - n].join(' ')) }")


def download(terminal, url, before="nil"):
    """The median time in milliseconds, and the desktop's frames a second meanwhile."""
    terminal.start(DOWNLOADS % (before, url))
    runs = [terminal.machine.wait_for_log(r"^took (\d+) (\d+)", 0.2) for _ in range(9)]
    ticks, frames = ([int(run[group]) for run in runs] for group in (1, 2))
    return 10 * statistics.median(ticks), 100 * sum(frames) / sum(ticks)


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
