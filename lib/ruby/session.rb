module Tessarine
  # One console: it takes lines, evaluates them once they are complete and answers as a prompt does.
  class Session
    FILE = "(console)"
    PROMPT = "ts> "
    CONTINUATION = "ts* "
    # What the parser says of input that further lines could complete.
    UNFINISHED = /unexpected end-of-input|meets end of file|can't find string .* before EOF/

    def initialize(top_level)
      @binding = top_level.dup
      @pending = +""
      @line = 1
      @closed = false
    end

    # The reply, or nil once the session has closed.
    def feed(line)
      return if @closed

      source = @pending + line
      source << "\n" unless source.end_with?("\n")
      @pending = +""
      reply = source.b.strip.empty? ? PROMPT : evaluate(source)
      reply == CONTINUATION ? @pending = source : @line += source.b.count("\n")
      reply
    end

    private

    def evaluate(source)
      answer("=> ", Tessarine.as_program { @binding.eval(source, FILE, @line).inspect })
    rescue SystemExit
      @closed = true
      nil
    rescue Exception => e
      unfinished?(e) ? CONTINUATION : answer(e.message.to_s.b.chomp, " (#{e.class})")
    end

    # Only the first complaint counts: more lines do not mend an earlier mistake.
    def unfinished?(error)
      error.is_a?(SyntaxError) && error.message.start_with?(FILE) && UNFINISHED.match?(error.message.b.lines.first)
    end

    def answer(*pieces) = "#{pieces.map { _1.to_s.b }.join}\n#{PROMPT}"
  end
end

Tessarine::Session
