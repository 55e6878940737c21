# Race scene: a plasma in integer arithmetic, one row of pixels per unit of
# work. Four sine waves from a table are added up and looked up in a palette.
class RacePlasma
  TABLE = 256

  attr_reader :pixels

  def initialize(width, height)
    @width = width
    @height = height
    @pixels = Array.new(width * height, 0)
    @sine = Array.new(TABLE, 0)
    @palette = Array.new(TABLE, 0)
    @row = 0
    @time = 0
    fill_tables
  end

  # The palette is the same wave three times, a third of a turn apart.
  def fill_tables
    TABLE.times do |index|
      angle = index * 6.283185307 / TABLE
      red = (128.0 + 127.0 * Math.sin(angle)).to_i
      green = (128.0 + 127.0 * Math.sin(angle + 2.1)).to_i
      blue = (128.0 + 127.0 * Math.sin(angle + 4.2)).to_i
      @sine[index] = red
      @palette[index] = 0xFF000000 | red << 16 | green << 8 | blue
    end
  end

  def units = @height

  def start(round)
    @time = round * 5
    @row = 0
  end

  def advance(count)
    last = [@row + count, @height].min
    while @row < last
      render_row(@row)
      @row += 1
    end
    @row
  end

  def render_row(row)
    down = @sine[(row * 3 + @time * 2) & 255]
    column = 0
    while column < @width
      across = @sine[(column * 2 + @time) & 255]
      diagonal = @sine[(column + row + @time * 3) & 255]
      ripple = @sine[(across + down + @time * 2) & 255]
      @pixels[row * @width + column] = @palette[(across + down + diagonal + ripple) & 255]
      column += 1
    end
  end
end
