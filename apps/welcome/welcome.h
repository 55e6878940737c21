#pragma once

#include "apps/welcome/welcome_page.h"
#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"
#include "lib/ui/click_tracker.h"

// The window that greets the visitor and offers the tour.
class Welcome : public App {
public:
    // Opens one, unless the user has turned that off.
    static void greet();
    // Closes the one that greet() opened: nobody asked for it, so it makes way for whatever somebody does ask for.
    static void step_aside();

    std::string title() const override { return "Welcome"; }
    std::string icon_glyph() const override { return "★"; }
    Color icon_color() const override { return 0xFFE0144A; }
    Size initial_size() const override { return {560, 372}; }

    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

private:
    using Button = WelcomePage::Button;

    void choose(Button button);
    void choose_neighbour(int step);
    void activate(Button button);
    void take_tour();
    void toggle_startup();

    // The button that has the keyboard.
    Button chosen_ = Button::TOUR;
    ClickTracker<Button> pointer_;
    KeysButton keys_;
};
