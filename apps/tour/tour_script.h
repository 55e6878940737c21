#pragma once

class Tour;

// What the guided tour shows: five steps, each a caption and a real app. They take a little under a minute.
namespace TourScript {

void play(const Tour& tour);

} // namespace TourScript
