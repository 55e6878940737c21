# Every live app and sketch is evaluated inside this module, so that is where its classes live and where `App` is found.
module Live
  class << self
    # The object that the last successful start made.
    attr_reader :started

    # A class that is defined anew, and not reopened, loses its deleted methods while its old objects keep them.
    def forget(name)
      remove_const(name) if const_defined?(name, false)
    end

    # Answers "" or a report.
    def start(name)
      guard { @started = const_get(name).new }
    end

    def guard
      yield
      ""
    rescue StandardError, ScriptError => e
      report(e)
    end

    # The line in the user's file, or 0, and below it what went wrong.
    def report(error)
      place = error.backtrace&.find { _1.start_with?("(eval):") }
      "#{place ? place.split(":")[1].to_i : 0}\n#{error.class}: #{error.message}"
    end
  end

  # What the user's apps derive from. The system calls only the live_ methods, which answer "" or a report.
  class App
    # Methods that a file defines outside its classes serve all its apps.
    include Live

    def title = "App"
    def icon_glyph = "?"
    def icon_color = Theme::ACCENT2
    def initial_size = [640, 420]

    def draw(canvas) = nil
    def key(event) = nil
    def mouse(event) = nil
    def tick = nil
    def resized(width, height) = nil
    def closed = nil
    def write(text) = nil
    def open_file(name) = nil
    def retitle = nil

    def invalidate = @live_host&.invalidate
    def window = @live_host&.window
    def wm = Velmar.wm
    def width = @live_host ? @live_host.width : initial_size[0]
    def height = @live_host ? @live_host.height : initial_size[1]

    def live_guard(&) = Live.guard(&)
    def live_draw(canvas) = live_guard { draw(canvas) }
    def live_key(event) = live_guard { key(event) }
    def live_mouse(event) = live_guard { mouse(event) }
    def live_tick = live_guard { tick }
    def live_resized(width, height) = live_guard { resized(width, height) }
    def live_closed = live_guard { closed }
    def live_open_file(name) = live_guard { open_file(name) }

    # Four lines: title, glyph, colour and size. A report may follow them.
    def live_identity(host)
      @live_host = host
      size = initial_size
      [live_line(title), live_line(icon_glyph), icon_color.to_i, "#{size[0].to_i} #{size[1].to_i}"].join("\n")
    rescue StandardError, ScriptError => e
      "Live app\n?\n0\n640 420\n#{Live.report(e)}"
    end

    def live_title
      live_line(title)
    rescue StandardError, ScriptError
      "Live app"
    end

    private

    def live_line(text) = text.to_s.b.tr("\n", " ")
  end

  # A sketch's text is the body of a class derived from this one.
  class SketchBase < App
    attr_reader :mouse_x, :mouse_y, :mouse_down

    def title = "Sketch"
    def icon_glyph = "★"
    def initial_size = [480, 360]

    def draw(canvas, time = 0.0) = nil

    def mouse(event)
      @mouse_x = event.x
      @mouse_y = event.y
      case event.kind
      when "down" then @mouse_down = true
      when "up" then @mouse_down = false
      end
    end

    def live_frame(canvas, time) = live_guard { draw(canvas, time) }
  end
end
