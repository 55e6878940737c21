class Hand
  # Not pixels[first, size]: that shares the picture, and the scene's next write would copy all of it.
  def deliver(scene, first, size) = RaceBoard.deliver(scene.pixels.values_at(first...first + size), 0, first, size)
end
