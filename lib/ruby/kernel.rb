# The core methods that mean something else where the program is one task of an operating system, and not a process.

module Tessarine
  # What the replacements call is found through a constant of their own, in modules that are frozen once this has run,
  # as is the singleton class of Tessarine: no program that removes, redefines or freezes anything reaches another
  # program's sleep or Fiber.yield.
  module Replacements
    SYSTEM = Tessarine

    # Other tasks run meanwhile. The interval is checked and measured natively: see replacements.cpp. Only a sleep
    # given none lasts for ever, which its default tells without calling anything.
    def sleep(seconds = (forever = true; nil))
      started = SYSTEM.sleep_started(seconds, forever)
      begin SYSTEM.pause end until SYSTEM.slept?(started, seconds, forever)
      SYSTEM.seconds_since(started)
    end
  end

  # A task's fiber belongs to the scheduler, which knows whether this is a good moment to leave it.
  module Yielding
    SYSTEM = Tessarine

    def yield(*) = SYSTEM.on_task_fiber? ? SYSTEM.pause : super
  end

  # Output#write is native: see tessarine.cpp.
  STDOUT.extend(Output)
  Fiber.singleton_class.prepend(Yielding)
  Kernel.remove_method(:sleep)
  Kernel.define_method(:sleep, Replacements.instance_method(:sleep))
  Kernel.send(:module_function, :sleep)

  # Process.kill and Ractor.new are refused natively: see replacements.cpp.
end
