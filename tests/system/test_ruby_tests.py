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


# A test file whose programs of their own end in each of the ways that a process may: each side's method checks the
# status and signal that its side's run gave, and the comparison what each printed, which shows an object's address.
ENDINGS = r'''require "test/unit"

class TestEndings < Test::Unit::TestCase
  ENDINGS = {
    "1" => [0, nil],
    "exit 3" => [3, nil],
    "at_exit { exit 7 }" => [7, nil],
    "Object.new.nope" => [1, nil],
    "o = Object.new; def o.each(&b) = (@b = b; self); o.extend(Enumerable).first; o.instance_variable_get(:@b).call" =>
      [1, nil],
    "Process.kill(:INT, $$)" => [nil, 2],
    'raise SignalException, "TERM"' => [nil, 15],
  }

  def test_endings
    ENDINGS.each do |code, ended|
      assert_in_out_err([], code) { |_, _, status| assert_equal(ended, [status.exitstatus, status.termsig], code) }
    end
  end
end
'''


def test_programs_of_their_own_end_as_under_linux(tmp_path):
    (tmp_path / "test" / "ruby").mkdir(parents=True)
    (tmp_path / "test" / "ruby" / "test_endings.rb").write_text(ENDINGS)
    rows = ruby_tests.compare(tmp_path, ["test_endings.rb"], machines=1, keep=tmp_path / "machines")
    methods, linux, here, _, programs, unlike, differing = rows["test_endings.rb"]
    assert (methods, linux, here, programs) == (1, 1, 1, 7), rows
    assert not unlike, "\n".join(f"{name}: Linux {ruby_tests.told(on_linux)}; Velmar {ruby_tests.told(on_velmar)}"
                                 for name, on_linux, on_velmar in unlike)


# The harness judges a program of its own as Ruby's own assertions do: Ruby names the code that it reads from its input
# "-" and that of -e "-e", gives it the words after them as its ARGV, and what it printed is text; a list of patterns
# matches from the start to the end of the text, where `:*` stands for anything; the code of assert_separately keeps its
# source's encoding, and its assertions run whatever `method_missing` it defined. It has as long to run under Linux as
# in the machine, whatever its test's timeout, which a loaded host may outlast.
JUDGED = r'''require "test/unit"

class TestJudged < Test::Unit::TestCase
  def test_names
    assert_in_out_err([], "raise 'x'", [], ["-:1:in `<main>': x (RuntimeError)"])
    assert_in_out_err(["-e", "warn __FILE__"], "", [], ["-e"])
  end

  def test_arguments
    assert_in_out_err(["-", "a b", "--"], "p ARGV, ARGV[0].frozen?", ['["a b", "--"]', "true"], [])
    assert_in_out_err(["-e", "p ARGV", "x"], "", ['["x"]'], [])
  end

  def test_text
    assert_in_out_err([], "warn 'é'", [], ["é"])
    assert_separately([], "$VERBOSE = nil; class ::Object; def method_missing(*) = raise('no'); end
      assert_raise_with_message(RuntimeError, 'no', 'told') { 1.foo }")
    assert_separately([], "assert_equal(Encoding::BINARY, __ENCODING__)".b)
  end

  def test_patience
    assert_normal_exit("sleep 1.5", timeout: 0.5)
  end

  def test_pattern_lists
    assert_in_out_err([], "END { raise 'e1' }; END { puts 'e2' }; END { raise 'e3' }", %w[e2], [:*, /e3/, :*, /e1/, :*])
    assert_pattern_list(["a", :*, /c/], "abc")
    [[[/b/], "ab"], [[/a/], "ab"], [[/b/, :*, /a/], "ab"]].each do |patterns, text|
      assert_raise(Test::Unit::AssertionFailedError, patterns.inspect) { assert_pattern_list(patterns, text) }
    end
  end
end
'''


def test_the_harness_judges_programs_of_their_own_as_rubys_assertions_do(tmp_path):
    (tmp_path / "test_judged.rb").write_text(JUDGED, encoding="utf-8")
    outcomes = ruby_tests.run_on_host(tmp_path / "test_judged.rb")[0]
    methods = ("names", "arguments", "patience", "pattern_lists", "text")
    assert outcomes == {f"TestJudged#test_{name}": ("pass", "") for name in methods}, outcomes
