# What the terminal's Ruby prompt defines for its user.

def wm = Velmar.wm
def files = Velmar.files
def fetch(url) = Velmar.net.fetch(url)

def ps
  Velmar.sched.tasks.each { |task| puts "#{task.pid}  #{task.name}  #{task.runs} runs" }.size
end

def kill(pid)
  Velmar.sched.kill(pid)
  nil
end

def open_app(name)
  Velmar.launch(name)
  nil
end

def notify(text)
  Velmar.wm.notify(text)
  nil
end

# Runs the block as a task of its own, and answers its process id.
def spawn(name = "irb task", &block)
  fiber = Fiber.new do
    block.call
  rescue Exception => e
    puts "[#{name}] #{e.class}: #{e.message}"
  end
  Velmar.sched.adopt(name, fiber)
end

# Lets the other tasks run meanwhile.
def pause(seconds)
  target = Port.ticks + (seconds * 100).to_i
  Fiber.yield while Port.ticks < target
end
