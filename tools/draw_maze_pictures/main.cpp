// Draws the two illustrations of the maze game's about panel.

#include <cstdio>
#include <fstream>

#include "apps/games/shell/picture_text.h"
#include "tools/draw_maze_pictures/illustrations.h"

namespace {

bool save(const Sketch& sketch, const char* path) {
    // The stream is flushed before it is asked whether it is good, so a write that fails only when
    // the buffer empties still counts. A path that cannot be opened fails the same test.
    const bool saved = (std::ofstream(path) << PictureText::encode(sketch.levels(), Sketch::LEVELS)).flush().good();
    if (!saved)
        std::perror(path);
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: draw_maze_pictures MACHINE_FILE MOUSE_FILE\n", stderr);
        return 2;
    }
    // A failed first save skips the second drawing altogether.
    return save(draw_machine(), argv[1]) && save(draw_mouse(), argv[2]) ? 0 : 1;
}
