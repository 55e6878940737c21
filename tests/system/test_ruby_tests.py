"""A short form of scripts/ruby-tests: a few of Ruby's own test files, each method of which that passes under Linux
passes here too, unless refusals.txt names it as a refusal of docs/ruby.md."""

import subprocess

import ruby_tests
from machine import BUILD

SHORT = ["test_bignum.rb", "test_comparable.rb", "test_enumerator.rb", "test_gc.rb", "test_range.rb", "test_struct.rb"]


def test_core_tests_pass_as_under_linux(tmp_path):
    source = subprocess.run([BUILD.parent / "scripts" / "ruby-tests", "--source"], check=True, capture_output=True,
                            text=True).stdout.strip()
    rows = ruby_tests.compare(source, SHORT, machines=1, keep=tmp_path)
    differing = [f"{name} {method} {kind}: {message}" for name, (*_, found) in rows.items()
                 for method, kind, message in found]
    assert not differing, "\n".join(differing)
    assert all(linux > 0 for _, linux, *_ in rows.values()), rows
