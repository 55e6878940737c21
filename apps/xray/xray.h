#pragma once

#include "apps/xray/xray_browser.h"
#include "apps/xray/xray_map.h"
#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"

// The inspector of the running system: its classes with their source and machine code, and a map of them all.
class Xray : public App {
public:
    // What it inspects.
    struct Subject {
        XrayData classes;
        GraphMapData map;
    };

    // Of the image that is running, whose data is read when the first window opens.
    Xray() = default;
    explicit Xray(const Subject& subject) : subject_(&subject) {}

    std::string title() const override { return "X-ray"; }
    std::string icon_glyph() const override { return "X"; }
    Color icon_color() const override { return 0xFF0E7490; }
    Size initial_size() const override { return {1060, 600}; }

    void opened() override;
    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void resized(Size size) override;
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

    // Chooses the class and shows its community on the map. Answers whether there is such a class.
    bool focus_class_map(std::string_view name);

    const XrayBrowser& browser() const { return *browser_; }
    const XrayMap& map() const { return *map_; }
    bool map_mode() const { return map_mode_; }

private:
    void toggle_map();
    void show_map();
    void act_on(XrayMap::Result result);
    void list_key(const KeyEvent& event);
    void list_mouse(const MouseEvent& event);

    const Subject* subject_ = nullptr;
    std::optional<XrayBrowser> browser_;
    std::optional<XrayMap> map_;
    bool map_mode_ = false;
    KeysButton keys_;
};
