# Makes the search of the terminal's grep: from a file's text to its matching lines, without their line ends.
lambda do |source|
  pattern = Regexp.new(source)
  ->(text) { text.each_line.select { |line| pattern.match?(line.scrub("?")) }.map(&:chomp) }
end
