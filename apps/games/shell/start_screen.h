#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/games/shell/focus_order.h"
#include "apps/games/shell/intro_fade.h"
#include "apps/games/shell/start_screen_layout.h"
#include "lib/desktop/app.h"

// The screen on which every game of the collection opens: it fades in, offers one or two modes and fades out again.
class StartScreen {
public:
    // The first button and the second. Games that have both play ONE against the computer.
    enum class Mode { ONE = 1, TWO };

    static constexpr int FADE_OUT_TICKS = 14, SCREEN_FADE_IN_TICKS = 16;

    StartScreen(App& app, std::string subtitle, int mode_count);

    // Answers the player's choice once the screen has faded out.
    std::optional<Mode> tick(Ticks now);
    void key(const KeyEvent& event);
    void mouse(const MouseEvent& event);
    void draw(Canvas& canvas);
    void clear_hover();

    StartScreenLayout layout() const { return {app_.client_size(), focus_.count(), !subtitle_.empty()}; }
    // A text as the screen draws it, cut to its room, in its font.
    struct Line {
        Rect box;
        std::string text;
        FontId font;
    };
    // The title, then the subtitle when it is shown.
    std::vector<Line> title_lines(const StartScreenLayout& layout) const;
    // None in a window too low for it.
    std::optional<Line> hint_line(const StartScreenLayout& layout) const;
    // A button's label, in the button's box.
    Line label(const StartScreenLayout& layout, int index) const;
    // A mode for each button, named by its full label, with its digit.
    std::vector<App::Function> functions() const;
    int focus() const { return focus_.index(); }
    std::optional<int> hot() const { return hot_; }

private:
    void move_focus(int step);
    void choose(int index);

    void draw_title(Canvas& canvas, const StartScreenLayout& layout, Ticks now);
    void draw_button(Canvas& canvas, const StartScreenLayout& layout, int index, Ticks now);
    void draw_hint(Canvas& canvas, const StartScreenLayout& layout, Ticks now);

    App& app_;
    std::string subtitle_;
    FocusOrder focus_;
    IntroFade intro_;
    std::optional<int> hot_;
    // From then on the screen fades out and takes no input, so the focus stays on the choice.
    std::optional<Ticks> chosen_at_;
};
