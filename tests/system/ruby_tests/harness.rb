# The test cases that Ruby's own tests of its core classes are written against, small enough to run where there is no
# standard library. One program holds this, then a test file, then `RT.run`; the same program runs under Linux and in
# a Terminal of the machine, and writes one line a test method to STDERR:
#   rt: begin CLASS#METHOD
#   rt: pass|fail|error|skip CLASS#METHOD MESSAGE
# The code that a test hands to another Ruby (assert_separately, assert_in_out_err, assert_normal_exit and
# assert_ruby_status) is a program of its own: under Linux the harness runs it with the host's ruby at once, and writes
#   rt: code NAME HEX
# with the program's name and its text; scripts/ruby-tests runs each such program in a Terminal of the machine, and the
# machine's run of the file is given what each printed and how it ended, as RT::SEPARATE. Each side judges the same
# program's outcome by the test's own expectations. What else starts another Ruby is a skip on both sides.

module RT
  SKIPPED = [] unless defined?(SKIPPED)
  STEM = "program" unless defined?(STEM)
  # By a program's name, what it wrote to STDOUT and STDERR and its status, as the machine ran it.
  SEPARATE = {} unless defined?(SEPARATE)
  # How long a program of its own may run, in seconds, on either side.
  PROGRAM_PATIENCE = 180 unless defined?(PROGRAM_PATIENCE)
  # What a program of assert_separately holds before its code: these test cases, with their assertions at its top
  # level.
  ASSERTIONS = "" unless defined?(ASSERTIONS)
  CASES = []
  HOST = !defined?(Velmar)

  def self.line(words)
    text = words.map { |word| word.to_s.dup.force_encoding(Encoding::BINARY) }.join(" ")
    text = text.gsub(/[\r\n]+/n, " | ")
    text = text.byteslice(0, 400) if text.bytesize > 400
    STDERR.write("\nrt: #{text.scrub('?')}\n")
  end

  # Each test class's methods whose names begin with "test", in order of name, as Ruby's own runner has them, but for
  # those SKIPPED names, or whose names begin as one that ends in "*" does.
  def self.run
    CASES.each do |test_class|
      next if test_class.name.nil?
      test_class.public_instance_methods(true).grep(/\Atest/).map(&:to_s).sort.each do |name|
        id = "#{test_class.name}##{name}"
        next if SKIPPED.any? { |skipped| skipped.end_with?("*") ? id.start_with?(skipped.chomp("*")) : skipped == id }
        line ["begin", id]
        @method, @programs = id, 0
        outcome, message = test_class.new(name).rt_run
        line [outcome, id, message]
      end
    end
    line ["done"]
  end

  # The next program's name, of the file, the method and the count of those the method has run, so that both sides
  # name each alike.
  def self.next_program
    @programs = (@programs || 0) + 1
    method = @method.to_s.bytes.inject(2_166_136_261) { |hash, byte| ((hash ^ byte) * 16_777_619) & 0xffff_ffff }
    "#{STEM}-#{method.to_s(36)}-#{@programs}.rb"
  end

  def self.describe(error)
    "#{error.class}: #{error.message rescue '(no message)'}"
  rescue Exception
    error.class.to_s
  end
end

# Libraries that a test file asks for: under Linux what its ruby has, in the machine nothing, since there is none.
def __rt_require(name)
  if name.start_with?("-test-/")
    raise LoadError, "cannot load such file -- #{name}" unless RT::EXTENSIONS.key?(name)
    return __rt_extension(name) || true
  end
  return false if !RT::HOST || %w[test/unit envutil timeout rbconfig rbconfig/sizeof].include?(name)
  require name
end

# The interpreter's C extensions for its own tests are built on neither side. A require of one that a line makes on
# its own stands for nothing, so the methods that do not use it still run; one that has a stand-in here, written in
# Ruby and alike on both sides, has that.
def __rt_extension(name)
  RT::EXTENSIONS[name]&.call
  nil
end

module RT
  EXTENSIONS = {
    # An integer as a bignum, or told from a fixnum: here a bignum of a small value is the integer itself.
    "-test-/integer" => lambda do
      Object.const_set(:Bug, Module.new) unless Object.const_defined?(:Bug)
      Bug.const_set(:Integer, Module.new) unless Bug.const_defined?(:Integer, false)
      Bug::Integer.define_singleton_method(:to_bignum) { |integer| integer }
      Bug::Integer.define_singleton_method(:fixnum?) do |integer|
        integer.between?(RbConfig::LIMITS["FIXNUM_MIN"], RbConfig::LIMITS["FIXNUM_MAX"])
      end
    end,
  }
end

# What the tests read of how this Ruby was built: the limits of a 64-bit machine, where the interpreter keeps a small
# integer in a word.
begin
  require "rbconfig" if RT::HOST
rescue LoadError
end
module RbConfig
  SIZEOF = { "short" => 2, "int" => 4, "long" => 8, "long long" => 8, "void*" => 8, "size_t" => 8, "float" => 4,
             "double" => 8, "intptr_t" => 8, "uintptr_t" => 8 } unless const_defined?(:SIZEOF)
  LIMITS = { "FIXNUM_MAX" => 2**62 - 1, "FIXNUM_MIN" => -2**62, "INT_MIN" => -2**31, "INT_MAX" => 2**31 - 1,
             "LONG_MIN" => -2**63, "LONG_MAX" => 2**63 - 1, "UINTPTR_MAX" => 2**64 - 1 } unless const_defined?(:LIMITS)
  CONFIG = { "host_os" => "linux", "target_os" => "linux", "host_cpu" => "x86_64", "MJIT_SUPPORT" => "no" } unless
    const_defined?(:CONFIG)
  # Debian's rbconfig does not say so, but a 64-bit machine has the C type long long on both sides.
  CONFIG["HAVE_LONG_LONG"] ||= "1"
end

module Timeout
  class Error < RuntimeError; end
  def self.timeout(_seconds, _error = nil, _message = nil)
    yield _seconds
  end
end

module EnvUtil
  @original_verbose = $VERBOSE

  def self.original_verbose
    @original_verbose
  end

  module_function

  def original_warning
    nil
  end

  def rubybin
    "ruby"
  end

  def suppress_warning
    verbose, $VERBOSE = $VERBOSE, nil
    yield
  ensure
    $VERBOSE = verbose
  end

  def default_warning
    verbose, $VERBOSE = $VERBOSE, false
    yield
  ensure
    $VERBOSE = verbose
  end

  def verbose_warning
    written = RT::Capture.new
    saved, $stderr = $stderr, written
    verbose, $VERBOSE = $VERBOSE, true
    yield written
    written.to_s
  ensure
    $stderr = saved
    $VERBOSE = verbose
  end

  def deprecation_warning
    deprecated = Warning[:deprecated]
    Warning[:deprecated] = true
    yield
  ensure
    Warning[:deprecated] = deprecated
  end

  def with_default_internal(encoding)
    saved = Encoding.default_internal
    suppress_warning { Encoding.default_internal = encoding }
    yield
  ensure
    suppress_warning { Encoding.default_internal = saved }
  end

  def with_default_external(encoding)
    saved = Encoding.default_external
    suppress_warning { Encoding.default_external = encoding }
    yield
  ensure
    suppress_warning { Encoding.default_external = saved }
  end

  def under_gc_stress(stress = true)
    saved, GC.stress = GC.stress, stress
    yield
  ensure
    GC.stress = saved
  end

  def without_gc
    disabled = GC.disable
    yield
  ensure
    GC.enable unless disabled
  end

  def labeled_class(name, superclass = Object, &block)
    Class.new(superclass) do
      singleton_class.define_method(:to_s) { name }
      singleton_class.alias_method(:inspect, :to_s)
      singleton_class.alias_method(:name, :to_s)
      class_eval(&block) if block
    end
  end

  def labeled_module(name, &block)
    Module.new do
      singleton_class.define_method(:to_s) { name }
      singleton_class.alias_method(:inspect, :to_s)
      singleton_class.alias_method(:name, :to_s)
      module_eval(&block) if block
    end
  end

  def apply_timeout_scale(seconds)
    seconds
  end

  def timeout(seconds, *, &block)
    Timeout.timeout(seconds, &block)
  end

  def find_executable(*)
    nil
  end

  def invoke_ruby(*)
    raise Test::Unit::PendedError, "invoke_ruby starts another Ruby"
  end

  # Runs the program that Ruby would be started with, and answers [stdout, stderr, status]; a program that needs what
  # a program of the machine cannot be given (an environment, a working folder, arguments, ruby's own switches) is a
  # skip on both sides.
  def rt_separately(args, stdin, merge: false, prelude: "", **options)
    text, script = RT::Separate.program(args, stdin, options, prelude)
    name = RT.next_program
    out, err, status =
      if RT::HOST
        STDERR.write("\nrt: code #{name} #{text.unpack1("H*")}\n")
        # It has as long as the machine gives it, whatever the test's own timeout: the few seconds of some, which the
        # host's load may take by itself, would end it under Linux where the machine lets it run to its end.
        RT::Separate.run_on_host(name, text, RT::PROGRAM_PATIENCE)
      else
        found = RT::SEPARATE[name]
        raise Test::Unit::PendedError, "#{name} did not run in the machine" unless found
        found
      end
    status = RT::Status.new(status)
    # Ruby names the code that it reads from its input "-", and that of -e "-e", where each side here names the file
    # that it ran; and what it printed is read as text of the encoding asked for, or of the default.
    encoding = options[:encoding] || Encoding.default_external
    out, err = [out, err].map { _1.b.gsub(name.b, script).force_encoding(encoding) }
    merge ? [out + err, "", status] : [out, err, status]
  end
end

module Test
  module Unit
    class AssertionFailedError < Exception; end
    class PendedError < AssertionFailedError; end

    module Assertions
      UNDEFINED = Object.new

      # A failure's message, made only once it fails: the tests' own messages may be procs that work only then.
      def rt_message(message, default = nil)
        lambda do
          [rt_text(message), rt_text(default)].reject(&:empty?).join(".\n")
        end
      end

      def rt_text(message)
        (message.respond_to?(:call) ? message.call : message).to_s
      end

      def assert(test = UNDEFINED, message = nil, &block)
        test = yield if test.equal?(UNDEFINED) && block
        raise AssertionFailedError, rt_text(rt_message(message, -> { "Expected #{mu_pp(test)} to be truthy" })) unless test
        true
      end

      def refute(test, message = nil)
        raise AssertionFailedError, rt_text(rt_message(message, -> { "Expected #{mu_pp(test)} to not be truthy" })) if test
        true
      end

      def flunk(message = "Flunked")
        raise AssertionFailedError, rt_text(message)
      end

      def skip(message = "Skipped", *)
        raise PendedError, rt_text(message)
      end
      alias omit skip
      alias pend skip

      def omit_if(condition, message = "Omitted")
        skip(message) if condition
      end

      def message(message = nil, ending = nil, &default)
        rt_message(message, default)
      end

      def build_message(head, template = nil, *arguments)
        template &&= template.gsub(/\?/) { mu_pp(arguments.shift) }
        [head, template].compact.join("\n")
      end

      def mu_pp(object)
        object.inspect
      rescue Exception
        Object.instance_method(:inspect).bind_call(object) rescue "(uninspectable)"
      end

      def diff(expected, actual)
        "Expected: #{mu_pp(expected)}\n  Actual: #{mu_pp(actual)}"
      end

      def assert_equal(expected, actual, message = nil)
        assert(expected == actual, rt_message(message, -> { diff(expected, actual) }))
      end

      def assert_not_equal(expected, actual, message = nil)
        assert(expected != actual,
               rt_message(message, -> { "Expected #{mu_pp(actual)} to not be equal to #{mu_pp(expected)}" }))
      end

      def assert_nil(object, message = nil)
        assert(object.nil?, rt_message(message, -> { "Expected #{mu_pp(object)} to be nil" }))
      end

      def assert_not_nil(object, message = nil)
        assert(!object.nil?, rt_message(message, "Expected not nil"))
      end

      def assert_same(expected, actual, message = nil)
        assert(expected.equal?(actual),
               rt_message(message, -> { "Expected the same object: #{diff(expected, actual)}" }))
      end

      def assert_not_same(expected, actual, message = nil)
        assert(!expected.equal?(actual),
               rt_message(message, -> { "Expected #{mu_pp(actual)} to not be the same object" }))
      end

      def assert_match(pattern, string, message = nil)
        pattern = Regexp.new(Regexp.quote(pattern)) if pattern.is_a?(String)
        match = pattern =~ string
        assert(match, rt_message(message, -> { "Expected #{mu_pp(pattern)} to match #{mu_pp(string)}" }))
        Regexp.last_match
      end

      def assert_not_match(pattern, string, message = nil)
        pattern = Regexp.new(Regexp.quote(pattern)) if pattern.is_a?(String)
        assert(!(pattern =~ string),
               rt_message(message, -> { "Expected #{mu_pp(pattern)} to not match #{mu_pp(string)}" }))
      end
      alias assert_no_match assert_not_match

      def assert_predicate(object, predicate, message = nil)
        assert(object.__send__(predicate), rt_message(message, -> { "Expected #{mu_pp(object)} to be #{predicate}" }))
      end

      def assert_not_predicate(object, predicate, message = nil)
        assert(!object.__send__(predicate),
               rt_message(message, -> { "Expected #{mu_pp(object)} to not be #{predicate}" }))
      end
      alias refute_predicate assert_not_predicate

      def assert_operator(left, operator, right = UNDEFINED, message = nil)
        return assert_predicate(left, operator, message) if right.equal?(UNDEFINED)
        assert(left.__send__(operator, right),
               rt_message(message, -> { "Expected #{mu_pp(left)} to be #{operator} #{mu_pp(right)}" }))
      end

      def assert_not_operator(left, operator, right = UNDEFINED, message = nil)
        return assert_not_predicate(left, operator, message) if right.equal?(UNDEFINED)
        assert(!left.__send__(operator, right),
               rt_message(message, -> { "Expected #{mu_pp(left)} to not be #{operator} #{mu_pp(right)}" }))
      end

      def assert_send(call, message = nil)
        receiver, method, *arguments = call
        assert(receiver.__send__(method, *arguments),
               rt_message(message, -> { "Expected #{mu_pp(receiver)}.#{method}(*#{mu_pp(arguments)})" }))
      end

      def assert_not_send(call, message = nil)
        receiver, method, *arguments = call
        assert(!receiver.__send__(method, *arguments),
               rt_message(message, -> { "Expected not #{mu_pp(receiver)}.#{method}(*#{mu_pp(arguments)})" }))
      end

      def assert_kind_of(kinds, object, message = nil)
        assert(Array(kinds).any? { |kind| object.kind_of?(kind) },
               rt_message(message, -> { "Expected #{mu_pp(object)} to be a kind of #{kinds}, not #{object.class}" }))
      end

      def assert_not_kind_of(kind, object, message = nil)
        assert(!object.kind_of?(kind),
               rt_message(message, -> { "Expected #{mu_pp(object)} to not be a kind of #{kind}" }))
      end

      def assert_instance_of(kind, object, message = nil)
        assert(object.instance_of?(kind),
               rt_message(message, -> { "Expected #{mu_pp(object)} to be a #{kind}, not a #{object.class}" }))
      end

      def assert_not_instance_of(kind, object, message = nil)
        assert(!object.instance_of?(kind),
               rt_message(message, -> { "Expected #{mu_pp(object)} to not be an instance of #{kind}" }))
      end

      def assert_respond_to(object, method, private = false, message = nil)
        message, private = private, false if private.is_a?(String)
        method, private = method if method.is_a?(Array)
        assert(object.respond_to?(method, private),
               rt_message(message, -> { "Expected #{mu_pp(object)} to respond to #{method}" }))
      end

      def assert_not_respond_to(object, method, private = false, message = nil)
        message, private = private, false if private.is_a?(String)
        method, private = method if method.is_a?(Array)
        assert(!object.respond_to?(method, private),
               rt_message(message, -> { "Expected #{mu_pp(object)} not to respond to #{method}" }))
      end
      alias refute_respond_to assert_not_respond_to

      def assert_include(collection, object, message = nil)
        assert(collection.include?(object),
               rt_message(message, -> { "Expected #{mu_pp(collection)} to include #{mu_pp(object)}" }))
      end
      alias assert_includes assert_include

      def assert_not_include(collection, object, message = nil)
        assert(!collection.include?(object),
               rt_message(message, -> { "Expected #{mu_pp(collection)} to not include #{mu_pp(object)}" }))
      end
      alias refute_includes assert_not_include

      def assert_empty(object, message = nil)
        assert(object.empty?, rt_message(message, -> { "Expected #{mu_pp(object)} to be empty" }))
      end

      def assert_not_empty(object, message = nil)
        assert(!object.empty?, rt_message(message, -> { "Expected #{mu_pp(object)} to not be empty" }))
      end

      def assert_in_delta(expected, actual, delta = 0.001, message = nil)
        difference = (expected - actual).abs
        assert(delta >= difference,
               rt_message(message, -> { "Expected |#{mu_pp(expected)} - #{mu_pp(actual)}| to be <= #{delta}" }))
      end

      def assert_in_epsilon(expected, actual, epsilon = 0.001, message = nil)
        assert_in_delta(expected, actual, [expected.abs, actual.abs].min * epsilon, message)
      end

      def assert_block(message = "assert_block failed")
        assert(yield, message)
      end

      def assert_all?(collection, message = nil)
        failed = collection.reject { |element| yield(element) }
        assert(failed.empty?, rt_message(message, -> { "Expected all to hold, not for #{mu_pp(failed)}" }))
      end
      alias assert_all assert_all?

      def assert_not_all?(collection, message = nil)
        assert(!collection.all? { |element| yield(element) }, rt_message(message, "Expected not all to hold"))
      end

      # Each pattern, a String or a Regexp, matches where the one before it left off, the first at the start; `:*` lets
      # anything come before the next, or after the last, which the text otherwise ends with.
      def assert_pattern_list(patterns, actual, message = nil)
        rest, anywhere = actual, false
        patterns.each do |pattern|
          next anywhere = true if pattern == :*
          at, size = if pattern.is_a?(String)
                       [rest.index(pattern), pattern.size]
                     else
                       (match = pattern.match(rest)) && [match.begin(0), match.end(0) - match.begin(0)]
                     end
          where = anywhere ? "" : "the start of "
          assert(at && (anywhere || at.zero?),
                 rt_message(message, -> { "Expected #{mu_pp(pattern)} to match #{where}#{mu_pp(rest)}" }))
          rest, anywhere = rest[at + size..], false
        end
        assert(anywhere || rest.empty?, rt_message(message, -> { "Expected no more, not #{mu_pp(rest)}" }))
      end

      def rt_expects(expected, error)
        expected.any? { |kind| kind.instance_of?(Module) ? error.kind_of?(kind) : error.instance_of?(kind) }
      end

      def assert_raise(*expected, &block)
        message = expected.last.is_a?(String) || expected.last.is_a?(Proc) ? expected.pop : nil
        expected = [StandardError] if expected.empty?
        begin
          yield
        rescue AssertionFailedError => error
          raise unless rt_expects(expected, error)
          return error
        rescue Exception => error
          assert(rt_expects(expected, error),
                 rt_message(message, -> { "#{mu_pp(expected)} exception expected, not #{RT.describe(error)}" }))
          return error
        end
        flunk(rt_message(message, -> { "#{mu_pp(expected)} expected but nothing was raised" }))
      end
      alias assert_raises assert_raise

      # A regexp's match is the caller's $~ afterwards, as the tests that read $1 expect.
      def assert_raise_with_message(kind, expected, message = nil, &block)
        # Not `*message`, which would ask a String for `to_a`, and so call a program's own `method_missing`.
        expected_raise = message.nil? ? [kind] : [kind, message]
        error = EnvUtil.with_default_internal(expected.encoding) { assert_raise(*expected_raise, &block) }
        if expected.is_a?(Regexp)
          assert(expected =~ error.message,
                 rt_message(message, -> { "Expected #{mu_pp(expected)} to match #{mu_pp(error.message)}" }))
          block.binding.eval("proc { |match| $~ = match }").call($~)
        else
          assert_equal(expected, error.message, message)
        end
        error
      end

      def assert_is_minus_zero(value, message = nil)
        assert(1.0 / value == -Float::INFINITY, rt_message(message, -> { "Expected #{mu_pp(value)} to be -0.0" }))
      end

      # assert_file.exist?(path), assert_file.not_directory?(path) and the like.
      def assert_file
        test = self
        Object.new.tap do |asserter|
          asserter.define_singleton_method(:method_missing) do |name, path, *arguments|
            negated = name.to_s.start_with?("not_")
            predicate = negated ? name.to_s.delete_prefix("not_").to_sym : name
            test.assert(File.__send__(predicate, path, *arguments) ^ negated, "Expected #{path} #{name}")
          end
        end
      end

      def assert_raise_kind_of(*expected, &block)
        message = expected.last.is_a?(String) ? expected.pop : nil
        begin
          yield
        rescue Exception => error
          assert(expected.any? { |kind| error.kind_of?(kind) },
                 rt_message(message, -> { "#{mu_pp(expected)} expected, not #{RT.describe(error)}" }))
          return error
        end
        flunk(rt_message(message, "nothing was raised"))
      end

      def assert_nothing_raised(*kinds)
        message = kinds.last.is_a?(String) ? kinds.pop : nil
        yield
      rescue AssertionFailedError
        raise
      rescue Exception => error
        raise unless kinds.empty? || kinds.any? { |kind| error.kind_of?(kind) }
        flunk(rt_message(message, -> { "Exception raised: #{RT.describe(error)}" }))
      end

      def assert_throw(tag, message = nil)
        thrown = true
        value = catch(tag) do
          yield(tag)
          thrown = false
        end
        assert(thrown, rt_message(message, -> { "Expected #{mu_pp(tag)} to have been thrown" }))
        value
      end

      def assert_nothing_thrown(message = nil)
        yield
      rescue UncaughtThrowError => error
        flunk(rt_message(message, -> { "#{mu_pp(error.tag)} was thrown" }))
      end

      def assert_warning(pattern, message = nil)
        result = nil
        written = EnvUtil.with_default_internal(pattern.encoding) do
          EnvUtil.verbose_warning { result = yield }
        end
        assert(pattern === written, rt_message(message, -> { diff(pattern, written) }))
        result
      end

      def assert_warn(*arguments, &block)
        assert_warning(*arguments) do
          $VERBOSE = false
          yield
        end
      end

      def assert_no_warning(pattern = //, message = nil, &block)
        result = nil
        written = EnvUtil.verbose_warning { result = yield }
        pattern = /./ if pattern == //
        assert(!(pattern === written), rt_message(message, -> { "Expected no warning, not #{mu_pp(written)}" }))
        result
      end

      def assert_deprecated_warning(pattern = /deprecated/, &block)
        assert_warning(pattern) { EnvUtil.deprecation_warning(&block) }
      end

      def assert_deprecated_warn(pattern = /deprecated/, &block)
        assert_warn(pattern) { EnvUtil.deprecation_warning(&block) }
      end

      def capture_output
        out, err = RT::Capture.new, RT::Capture.new
        saved = $stdout, $stderr
        $stdout, $stderr = out, err
        yield
        [out.to_s, err.to_s]
      ensure
        $stdout, $stderr = saved
      end
      alias capture_io capture_output

      def assert_silent(message = nil)
        out, err = capture_output { yield }
        assert_equal(["", ""], [out, err], message)
      end

      def rt_syntax_check(code, file, line)
        code = code.dup.force_encoding(Encoding::UTF_8) unless code.valid_encoding? || code.encoding == Encoding::UTF_8
        RubyVM::InstructionSequence.compile(code, file, file, line)
        :ok
      end

      def rt_prepare_syntax(code, file = nil, message = nil, verbose: nil, success: nil)
        file, line = file
        file ||= caller_locations(2, 1)[0]&.path || "test"
        verbose, $VERBOSE = $VERBOSE, verbose
        yield code, file, line || 1, message
      ensure
        $VERBOSE = verbose
      end

      def assert_valid_syntax(code, *arguments, **options)
        rt_prepare_syntax(code, *arguments, **options) do |source, file, line, message|
          yield if block_given?
          assert_nothing_raised(SyntaxError, message) do
            assert_equal(:ok, rt_syntax_check(source, file, line), message)
          end
        end
      end

      def assert_syntax_error(code, error, *arguments, **options)
        rt_prepare_syntax(code, *arguments, **options) do |source, file, line, message|
          yield if block_given?
          raised = assert_raise(SyntaxError, message) { rt_syntax_check(source, file, line) }
          assert_match(error, raised.message, message)
          raised
        end
      end

      def assert_all_assertions(message = nil)
        failures = []
        all = RT::AllFailures.new(self, failures)
        yield all
        assert(failures.empty?, rt_message(message, -> { failures.join("\n") }))
      end
      alias all_assertions assert_all_assertions

      def assert_all_assertions_foreach(message = nil, *keys, &block)
        assert_all_assertions(message) { |all| all.foreach(*keys, &block) }
      end
      alias all_assertions_foreach assert_all_assertions_foreach

      def assert_join_threads(threads, message = nil)
        threads.each(&:join)
      end

      def rt_failure(status, message, output)
        lambda do
          text = [rt_text(message), "pid #{status.pid} exit #{status.exitstatus}"].reject(&:empty?).join(".\n")
          output.empty? ? text : "#{text}\n#{output.gsub(/^/, "| ")}"
        end
      end

      def assert_in_out_err(args, test_stdin = "", test_stdout = [], test_stderr = [], message = nil, success: nil,
                            **options)
        stdout, stderr, status = rt_separately(args, test_stdin, **options)
        if block_given?
          return yield(stdout.lines.map(&:chomp), stderr.lines.map(&:chomp), status)
        end
        all_assertions(message) do |all|
          [["stdout", test_stdout, stdout], ["stderr", test_stderr, stderr]].each do |key, expected, actual|
            all.for(key) do
              if expected.is_a?(Regexp)
                assert_match(expected, actual)
              elsif expected.all? { |line| line.is_a?(String) }
                assert_equal(expected, actual.lines.map(&:chomp))
              else
                assert_pattern_list(expected, actual)
              end
            end
          end
          all.for("success?") { assert_equal(success, status.success?) } unless success.nil?
        end
        status
      end

      # The code runs with what the test's own assertions need, warnings on; it passes if it prints nothing to
      # STDERR and exits successfully.
      def assert_separately(args, file = nil, line = nil, source = nil, ignore_stderr: nil, **options)
        file, line, source = nil, nil, file if source.nil? && line.nil?
        # The machine's programs share their constants: what another's test cases defined is defined again quietly.
        prelude = "$VERBOSE = nil\n#{RT::ASSERTIONS}\n$VERBOSE = true\n"
        _, stderr, status = rt_separately(args, source, prelude: prelude, **options)
        assert(stderr.empty?, rt_failure(status, "assert_separately failed with error message", stderr)) unless
          ignore_stderr
        assert(status.success?, rt_failure(status, "assert_separately failed", stderr))
      end

      def assert_normal_exit(source, message = "", child_env: nil, **options)
        args = child_env ? [child_env, "-W0"] : ["-W0"]
        out, _, status = rt_separately(args, source, merge: true, **options)
        assert(!status.signaled?, rt_failure(status, message, out))
        status
      end

      def assert_ruby_status(args, test_stdin = "", message = nil, **options)
        out, _, status = rt_separately(args, test_stdin, merge: true, **options)
        assert(!status.signaled?, rt_failure(status, message, out))
        assert(status.success?, rt_failure(status, message || "ruby exit status is not success:", out))
      end

      # What else starts another Ruby, or measures time, is no part of this comparison.
      %i[assert_no_memory_leak assert_raise_separately assert_ractor assert_linear_performance assert_cpu_usage_low
         assert_segv assert_fork_status].each do |name|
        define_method(name) { |*, **| skip("#{name} starts another Ruby") }
      end
    end

    class TestCase
      include Assertions
      include EnvUtil

      def self.inherited(subclass)
        super
        RT::CASES << subclass
      end

      def self.test_order
        :sorted
      end

      def initialize(name)
        @__name__ = name
      end

      def name
        @__name__
      end
      alias method_name name

      def setup; end

      def teardown; end

      def before_setup; end

      def after_teardown; end

      def rt_run
        outcome = ["pass", ""]
        verbose = $VERBOSE
        begin
          setup
          __send__(@__name__)
        rescue PendedError => error
          outcome = ["skip", error.message]
        rescue AssertionFailedError => error
          outcome = ["fail", error.message]
        rescue Exception => error
          outcome = ["error", RT.describe(error)]
        ensure
          begin
            teardown
          rescue PendedError
          rescue Exception => error
            outcome = ["error", "in teardown: #{RT.describe(error)}"] if outcome[0] == "pass"
          end
        end
        $VERBOSE = verbose
        outcome
      end
    end
  end
end
MiniTest = Minitest = Test::Unit unless defined?(Minitest)
Test::Unit::CoreAssertions = Test::Unit::Assertions
module Test::Unit::Runner
  def self.current_repeat_count
    0
  end
end

module RT
  # How a program of its own ended, as Process::Status tells it: [exit status, signal, pid].
  class Status
    attr_reader :exitstatus, :termsig, :pid

    def initialize((exitstatus, termsig, pid))
      @exitstatus, @termsig, @pid = exitstatus, termsig, pid || 0
    end

    def success? = exitstatus == 0
    def exited? = !exitstatus.nil?
    def signaled? = !termsig.nil?
    def stopped? = false
    def coredump? = false
    def to_i = (exitstatus || 0) << 8 | (termsig || 0)
    def inspect = "#<RT::Status pid #{pid} #{signaled? ? "SIG#{termsig}" : "exit #{exitstatus.inspect}"}>"
    alias to_s inspect
  end

  # The program that Ruby would be started with, as the text of a file that both sides run.
  module Separate
    # What it writes to STDOUT goes to STDERR, marked, as in the machine only STDERR can be read; and its last at_exit
    # block tells the status of an exit that ended it, which the Terminal does not show. Both are written alike under
    # Linux, and taken apart again.
    PROLOGUE = <<~'OWN'.gsub("\n", "; ")
      STDOUT.singleton_class.prepend(Module.new { def write(*parts) = parts.map { _1.to_s.b }.join.then { |text| STDERR.write("[[rt-out:#{text.unpack1('H*')}]]"); text.bytesize }; def syswrite(text) = write(text); def write_nonblock(text, *) = write(text) })
      at_exit { STDERR.write("[[rt-end:#{$!.status}]]") if $!.is_a?(SystemExit) }
    OWN
    IGNORED = /\A(--disable[-=](gems?|did[-_]you[-_]mean|rubyopt|error_highlight)(,[\w-]+)*|-I.+|--)\z/

    def self.refuse(why)
      raise Test::Unit::PendedError, "the program needs #{why}"
    end

    def self.argv(words)
      "ARGV.replace([#{words.map { "#{_1.dump}.freeze" }.join(', ')}])"
    end

    # The program's text, and the name that Ruby gives its code.
    def self.program(args, stdin, options, prelude = "")
      args = args.is_a?(String) ? [args] : args.dup
      environment = args.first.is_a?(Hash) ? args.shift : {}
      refuse("an environment") unless environment.values.compact.empty?
      refuse("a working folder") if options[:chdir]
      code, head, from_stdin = [], [], true
      until args.empty?
        case argument = args.shift
        when "-e" then code << args.shift.to_s
        when /\A-e(.+)/m then code << $1
        when "-W0" then head << "$VERBOSE = nil"
        when "-W1" then head << "$VERBOSE = false"
        when "-w", "-W", "-W2", "--verbose" then head << "$VERBOSE = true"
        when "-d", "--debug" then head << "$DEBUG = true"
        when /\A-r(.+)/ then head << "require #{$1.dump}"
        when "-r" then head << "require #{args.shift.dump}"
        when "-I" then args.shift
        when "--enable=frozen-string-literal", "--enable-frozen-string-literal"
          head.unshift("# frozen_string_literal: true")
        # What follows the code's "-", or the first word that is no switch after -e, is its ARGV, of frozen strings.
        when "-"
          head << argv(args.slice!(0..))
        when IGNORED
        when /\A[^-]/
          refuse("a file of its own") if from_stdin
          head << argv([argument, *args.slice!(0..)])
        else refuse("ruby's switch #{argument}")
        end
        from_stdin = false if argument.start_with?("-e")
      end
      if from_stdin
        code << stdin.to_s
        # The code of assert_separately keeps the encoding of the test's own source.
        head.unshift("# encoding: #{stdin.encoding}") unless prelude.empty? || !stdin.is_a?(String) ||
                                                            stdin.encoding == Encoding::UTF_8
        stdin = ""
      end
      refuse("input") unless stdin.to_s.empty?
      # What the comparison's program wrote in for a require, within the test's strings too.
      source = code.map(&:b).join("\n").gsub(/__rt_require\b/n, "require").gsub(/__rt_extension\(/n, "require(")
      comments, settings = head.partition { _1.start_with?("#") }
      before = [PROLOGUE, *settings.map { "#{_1}; " }, "\n", prelude].map(&:b).join
      # The code keeps its lines' numbers: what comes before it is a BEGIN block after it, but where a line of its own
      # may end the code, which a heredoc may hold too.
      script = from_stdin ? "-" : "-e"
      return [[*comments.map { "#{_1}\n" }, before, source].map(&:b).join, script] if source.match?(/^__END__$/n)
      [[*comments.map { "#{_1}\n" }, source, "\nBEGIN {\n", before, "\n}\n"].map(&:b).join, script]
    end

    # What it wrote to STDOUT, to STDERR, and how it ended, if it told so.
    def self.split(written)
      out = String.new
      written = written.b.gsub(/\[\[rt-out:(\h*)\]\]/n) do
        out << [$1].pack("H*")
        ""
      end
      ended = written.scan(/\[\[rt-end:(\d+)\]\]/n).last&.first&.to_i
      [out, written.gsub(/\[\[rt-end:\d+\]\]/n, ""), ended]
    end

    def self.run_on_host(name, text, patience = 60)
      File.binwrite(name, text)
      reader, writer = IO.pipe
      pid = Process.spawn("ruby", "--disable=gems", name, in: File::NULL, out: writer, err: writer, pgroup: true)
      writer.close
      # What it started may hold the pipe too.
      killer = Thread.new { sleep patience; Process.kill(:KILL, -pid) }
      written = reader.read
      _, status = Process.wait2(pid)
      killer.kill
      reader.close
      out, err, = split(written)
      [out, err, [status.exitstatus, status.termsig, status.pid]].tap do |ran|
        STDERR.write("\nrt: ran #{name} #{out.unpack1('H*')} #{err.unpack1('H*')} #{ran[2][0].inspect} " \
                     "#{ran[2][1].inspect}\n")
      end
    end
  end
end

module RT
  class Capture
    def initialize
      @text = String.new
    end

    def write(*parts)
      parts.each { |part| @text << part.to_s }
      parts.sum { |part| part.to_s.bytesize }
    end

    def <<(part)
      write(part)
      self
    end

    def print(*parts)
      write(*parts)
      nil
    end

    def puts(*parts)
      parts = [""] if parts.empty?
      parts.flatten.each { |part| text = part.to_s; write(text.end_with?("\n") ? text : "#{text}\n") }
      nil
    end

    def flush
      self
    end

    def sync
      true
    end

    def sync=(_) end

    def tty?
      false
    end

    def to_s
      @text
    end
  end

  class AllFailures
    def initialize(test, failures)
      @test, @failures = test, failures
    end

    def for(key = nil)
      yield key
    rescue Test::Unit::PendedError
      raise
    rescue Test::Unit::AssertionFailedError, StandardError => error
      @failures << "#{key.inspect}: #{RT.describe(error)}"
    end

    def foreach(*keys)
      keys.each { |key| self.for(key) { yield key } }
    end
  end
end

