"""Ruby's encodings and conversions in the booted system answer as under Linux."""

import re
from pathlib import Path

from terminal import Terminal

TABLE = Path(__file__).resolve().parents[1] / "support" / "encodings"
RUN = "\nlines.each { |line| STDERR.puts 'table| ' + line }\nSTDERR.puts 'table done'\n"


def test_the_encodings_and_their_conversions_answer_as_under_linux(boot):
    machine = boot(files={"settings": "welcome=no\n", "table.rb": (TABLE / "table.rb").read_text() + RUN})
    terminal = Terminal(machine)
    terminal.enter("irb")
    # Before any string has needed them, as the prompt shows them.
    assert [terminal.enter(line) for line in ("Encoding::EUC_TW", "Encoding::UTF_32")] == [
        ["=> #<Encoding:EUC-TW (autoload)>"], ["=> #<Encoding:UTF-32 (dummy) (autoload)>"]]
    terminal.enter("exit")
    terminal.enter("run table.rb")
    machine.wait_for_log("^table done$")
    answered = re.findall(r"^table\| (.*)$", machine.log, re.MULTILINE)
    expected = (TABLE / "linux.txt").read_text().splitlines()
    assert [(want, got) for want, got in zip(expected, answered) if want != got] == []
    assert len(answered) == len(expected)
