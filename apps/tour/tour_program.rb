# Typed by the tour. F5 runs it with Tessarine, the interpreter.
%w[Ruby Tessarine Velmar].each { |name| puts "Hello from #{name}!" }
puts "#{Velmar.wm.windows.size} windows are open."
