"""The test image of probe/main.cpp, which runs lines of Ruby from the serial port."""


def ready(machine):
    machine.wait_for_log("probe: ready")
    return machine


def ask(machine, source):
    """The program's value as Ruby shows it, or its failure."""
    machine.send_serial(" ".join(line.strip() for line in source.splitlines()) + "\n")
    return machine.wait_for_log(r"^=> (.*)")[1]
