# A live app. F5 opens it in a window of its own; the interpreter runs it.
# Change something and press F5 again: the open window goes on with it.
# `install scribble.rb` in the Terminal puts it into the start menu.
class Scribble < App
  COLORS = [Theme::ACCENT, Theme::BLUE, Theme::GREEN, Theme::YELLOW].freeze

  def title = "Scribble — #{@strokes.size} #{@strokes.one? ? 'stroke' : 'strokes'}"
  def icon_glyph = "~"
  def icon_color = 0xFF0EA5E9
  def initial_size = [520, 360]

  def initialize
    super
    @strokes = []
    @color = 0
  end

  def mouse(event)
    case event.kind
    when "down" then @strokes << [COLORS[@color], event.x, event.y]
    when "drag" then @strokes.last&.push(event.x, event.y)
    else return
    end
    invalidate
  end

  def key(event)
    case event.char
    when "c" then @strokes.clear
    when " " then @color = (@color + 1) % COLORS.size
    end
    invalidate
  end

  def draw(canvas)
    canvas.clear(Theme::WINDOW)
    @strokes.each { |stroke| draw_stroke(canvas, stroke) }
    canvas.fill(0, height - 30, width, 30, Theme::PANEL)
    canvas.circle(20, height - 15, 7, COLORS[@color])
    hint = "Drag to draw   Space: next color   C: clear"
    canvas.text(36, height - 23, hint, Theme::DIM, Gfx::SMALL)
  end

  # A stroke is its color, then the x and y of each point.
  def draw_stroke(canvas, stroke)
    color, *numbers = stroke
    points = numbers.each_slice(2).to_a
    canvas.circle(*points.first, 2, color)
    points.each_cons(2) { |from, to| canvas.line(*from, *to, color) }
  end
end
