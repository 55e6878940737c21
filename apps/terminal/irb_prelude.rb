# What the terminal's Ruby prompt defines for its user: a module that every prompt includes in Object. It is made
# once, at boot, before any program: what the helpers reach is bound then, so that a program that removes or replaces
# Velmar, Port or Fiber breaks no prompt's helper, and no hook of a program's runs as a Terminal opens.
system, port, fiber = Velmar, Port, Fiber
Module.new do
  helper = ->(name, &body) { define_method(name, &body); private(name) }

  helper.(:wm) { system.wm }
  helper.(:files) { system.files }
  helper.(:fetch) { |url| system.net.fetch(url) }

  helper.(:ps) do
    system.sched.tasks.each { |task| puts "#{task.pid}  #{task.name}  #{task.runs} runs" }.size
  end

  helper.(:kill) do |pid|
    system.sched.kill(pid)
    nil
  end

  helper.(:open_app) do |name|
    system.launch(name)
    nil
  end

  helper.(:notify) do |text|
    system.wm.notify(text)
    nil
  end

  # Runs the block as a task of its own, and answers its process id.
  helper.(:spawn) do |name = "irb task", &block|
    task = fiber.new do
      block.call
    rescue Exception => e
      puts "[#{name}] #{e.class}: #{e.message}"
    end
    system.sched.adopt(name, task)
  end

  # Lets the other tasks run meanwhile.
  helper.(:pause) do |seconds|
    target = port.ticks + (seconds * 100).to_i
    fiber.yield while port.ticks < target
  end
end.freeze
