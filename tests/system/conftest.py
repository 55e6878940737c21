"""The fixtures that start machines. A failed test keeps its log and its last screen in build/failures."""

import contextlib
import re
import shutil

import pytest

from machine import BUILD, Machine


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_call(item):
    outcome = yield
    item.failed = outcome.excinfo is not None


@pytest.fixture
def start(tmp_path, request):
    """Starts a Machine. The machines of one test share a folder, so a later one finds an earlier one's disk."""
    machines = []

    def start_machine(**options):
        retire()
        machines.append(Machine(tmp_path, **options))
        return machines[-1]

    def retire():
        while machines:
            with machines.pop() as machine:
                machine.check()

    yield start_machine
    if machines and getattr(request.node, "failed", True):
        keep_evidence(machines[-1], request.node.name)
    retire()


@pytest.fixture
def boot(start):
    """Starts a Machine and waits for its empty desktop. The test's previous machine is powered off first."""
    return lambda **options: start(**options).wait_for_desktop()


def keep_evidence(machine, test_name):
    folder = BUILD / "failures" / re.sub(r"\W+", "_", test_name)
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(machine.log_path, folder)
    with contextlib.suppress(OSError, AssertionError, ValueError):
        machine.screenshot().save(folder / "screen.png")
    print(f"Kept in {folder}. The log ends:", *machine.log.splitlines()[-15:], sep="\n")
