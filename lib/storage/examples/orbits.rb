# A sketch. F5 opens its window; draw(canvas, time) runs for every frame,
# time in seconds. Then change a number and stop typing: the window follows.
RUBIES = 7
SPEED = 1.5

def draw(canvas, time)
  canvas.clear(0xFF14151C)
  cx, cy = mouse_x && mouse_x >= 0 ? [mouse_x, mouse_y] : [width / 2, height / 2]
  RUBIES.times do |i|
    angle = time * SPEED + i * 2 * Math::PI / RUBIES
    reach = 90 + 30 * Math.sin(2 * time + i)
    x = (cx + Math.cos(angle) * reach).to_i
    y = (cy + Math.sin(angle) * reach).to_i
    canvas.line(cx, cy, x, y, 0x50FFFFFF)
    canvas.circle(x, y, 12, Gfx.mix(Theme.accent, Theme::YELLOW, i.fdiv(RUBIES)))
  end
  canvas.text(12, height - 24, "#{RUBIES} rubies, #{time.round(1)} s", Theme::DIM, Gfx::SMALL)
end
