# What the terminal's Ruby prompt defines for its user. This runs once, at boot, and answers the module: the helpers reach the system through
# constants of their own, in a module that is frozen then, so that a program that removes or replaces Velmar, Port or
# Fiber breaks no prompt's helpers.
module Tessarine::Prompt
  SYSTEM = Velmar
  PORT = Port
  FIBER = Fiber

  def wm = SYSTEM.wm
  def files = SYSTEM.files
  def fetch(url) = SYSTEM.net.fetch(url)

  def ps
    SYSTEM.sched.tasks.each { |task| puts "#{task.pid}  #{task.name}  #{task.runs} runs" }.size
  end

  def kill(pid)
    SYSTEM.sched.kill(pid)
    nil
  end

  def open_app(name)
    SYSTEM.launch(name)
    nil
  end

  def notify(text)
    SYSTEM.wm.notify(text)
    nil
  end

  # Runs the block as a task of its own, and answers its process id.
  def spawn(name = "irb task", &block)
    fiber = FIBER.new do
      block.call
    rescue Exception => e
      puts "[#{name}] #{e.class}: #{e.message}"
    end
    SYSTEM.sched.adopt(name, fiber)
  end

  # Lets the other tasks run meanwhile.
  def pause(seconds)
    target = PORT.ticks + (seconds * 100).to_i
    FIBER.yield while PORT.ticks < target
  end

  # Defines each at the top level, as a `def` there would, when a prompt opens: what a program defined by those names
  # is every prompt's until then.
  def self.define_at_top_level
    instance_methods(false).each do |name|
      Object.send(:define_method, name, instance_method(name))
      Object.send(:private, name)
    end
  end

  freeze
end
