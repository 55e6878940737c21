/*
 * Fills the hooks of LinkPanel with this panel's content, measures and footer, using a few private
 * helpers that work from the current metrics and status.
 */
#pragma once

#include "apps/games/shell/link_panel.h"

// The panel that tells the history of the maze mouse.
class TheseusAboutPanel : public LinkPanel {
public:
    explicit TheseusAboutPanel(App& app);

private:
    Metrics metrics() const override;
    int body_h(int available) const override;
    void flow_before_links(PanelFlow& flow) const override;
    void flow_after_links(PanelFlow& flow) const override;
    void draw_frame(Canvas& canvas) const override;
    void number_key(int index) override { activate_link(index); }

    void flow_images(PanelFlow& flow) const;
    // Wrapped again on each call. Both footer_h and draw_frame use this, so the reserved height
    // matches the lines drawn.
    std::vector<std::string> status_lines() const { return PanelFlow::wrap_lines(status(), body_w(), Gfx::SMALL); }
    int footer_h() const;
    void draw_title(Canvas& canvas) const;
};
