#pragma once

#include "apps/games/shell/brisolet_button.h"
#include "apps/games/shell/link_panel.h"

// The launcher's panel about the collection, with a button that copies all of its information.
class BrisoletInfoPanel : public LinkPanel {
public:
    static constexpr std::string_view COPIED = "Copied links";

    explicit BrisoletInfoPanel(App& launcher);

    static std::string attribution_text();

    void open() override;
    // Answers false for a press beside the panel.
    bool mouse(const MouseEvent& event);

    void copy_links();
    // It outlasts the closing of the panel, for the launcher's footer to show.
    bool copied() const { return copied_; }
    void clear_copied();
    Rect copy_rect() const;
    // The panel's title, and its status left of the copy button; empty where there is no room for it.
    Rect title_rect() const;
    Rect status_rect() const;
    // Where the launcher's Info button goes while the panel is open: in a compact window, where it would lie on the
    // panel's frame, at the end of the panel's title instead.
    Rect info_button_over(Rect button) const;
    std::vector<App::LayoutBox> layout_boxes() const;

private:
    Metrics metrics() const override;
    int body_h(int available) const override;
    void flow_before_links(PanelFlow& flow) const override;
    void flow_after_links(PanelFlow& flow) const override;
    void draw_frame(Canvas& canvas) const override;
    void activate_link(int index) override;

    void draw_status(Canvas& canvas) const;
    std::string title_text() const;
    std::string status_text() const;

    BrisoletButton copy_button_;
    bool copied_ = false;
};
