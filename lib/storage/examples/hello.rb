# Press F5 to run
puts "Hello from Velmar!"
3.times { |i| puts "line #{i + 1}" }
