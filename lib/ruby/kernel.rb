# The core methods that mean something else where the program is one task of an operating system, and not a process.

module Tessarine
  TICKS_PER_SECOND = 100

  # A task's fiber belongs to the scheduler, which knows whether this is a good moment to leave it.
  module Yielding
    def yield(*) = Tessarine.on_task_fiber? ? Tessarine.pause : super
  end

  module Replacements
    # Other tasks run meanwhile.
    def sleep(seconds = nil)
      unless seconds.nil?
        raise TypeError, "can't convert #{seconds.class} into time interval" unless seconds.is_a?(Numeric)
        raise ArgumentError, "time interval must not be negative" if seconds.negative?
      end
      started = Tessarine.ticks
      ticks = seconds ? seconds * TICKS_PER_SECOND : Float::INFINITY
      begin Tessarine.pause end while Tessarine.ticks - started < ticks
      ((Tessarine.ticks - started).to_f / TICKS_PER_SECOND).round
    end

    # Ends the program, not the machine.
    def exit!(status = false) = Kernel.exit(status)
  end

  # Output#write is native: see tessarine.cpp.
  STDOUT.extend(Output)
  Fiber.singleton_class.prepend(Yielding)
  %i[sleep exit!].each do |name|
    Kernel.remove_method(name)
    Kernel.define_method(name, Replacements.instance_method(name))
    Kernel.send(:module_function, name)
  end
  Process.define_singleton_method(:exit!, Replacements.instance_method(:exit!))

  # The only signal is the scheduler's alarm, and a handler of any other would run where no alarm can stop it.
  Process.define_singleton_method(:kill) { |*| raise Errno::EPERM }

  # Starting one would switch the whole interpreter over to locks before it failed for want of a thread.
  Ractor.define_singleton_method(:new) { |*| raise NotImplementedError, "Ractors need threads, which Velmar lacks" }
end
