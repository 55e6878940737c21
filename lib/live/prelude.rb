# Every live app and sketch is evaluated inside this module, so that is where its classes live and where `App` is found.
# This runs at boot, and App and SketchBase are frozen then: what they reach of the system is bound here, so that a
# program that removes or replaces Velmar or Theme, or redefines App's methods, breaks no other program's apps.
module Live
  # What the user's apps derive from. The system calls their methods, and reads what they answer and raise itself.
  class App
    # Methods that a file defines outside its classes serve all its apps.
    include Live

    SYSTEM = Velmar
    ICON_COLOR = Theme::ACCENT2
    private_constant :SYSTEM, :ICON_COLOR

    def title = "App"
    def icon_glyph = "?"
    def icon_color = ICON_COLOR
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
    def wm = SYSTEM.wm
    def width = @live_host ? @live_host.width : initial_size[0]
    def height = @live_host ? @live_host.height : initial_size[1]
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
  end

  App.freeze
  SketchBase.freeze
end
