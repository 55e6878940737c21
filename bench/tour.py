"""How smoothly the tour's plasma runs under software emulation."""

from measure import Figure, started


def figures():
    with started() as machine:
        machine.wait_for_desktop(keep_welcome=True).press("enter")
        rate, cell = map(int, machine.wait_for_log(r"demo: (\d+) frames a second, cells of (\d+)", 0.5).groups())
    yield Figure("the tour's plasma", rate, "frames/s", at_least=30)
    yield Figure("its cells", cell, "pixels", at_most=2)
