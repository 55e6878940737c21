#pragma once

#include <optional>

#include "apps/xray/xray_layout.h"
#include "apps/xray/xray_list.h"
#include "apps/xray/xray_listing.h"

// The X-ray's three panes: which class and which member are chosen, and what is listed of them. A class's members are
// unpacked when it is chosen, and its code when the first of its methods is.
class XrayBrowser {
public:
    static constexpr std::string_view FIRST_CLASS = "Raster";

    XrayBrowser(const XrayData& data, const XrayLayout& layout);

    // False without data, and from the moment that some of it has proved damaged. Nothing can be chosen then.
    bool has_data() const { return data_.present() && !damaged_; }
    const XrayData& data() const { return data_; }
    const XrayLayout& layout() const { return layout_; }
    XrayList::Order order() const { return order_; }
    const XrayList& class_list() const { return class_list_; }
    const XrayList& member_list() const { return member_list_; }
    const XrayListing& listing() const { return listing_; }
    int listing_scroll() const { return listing_scroll_; }

    const XrayClass& class_at(int position) const { return data_.classes()[class_list_.item_at(position)]; }
    // None for the first row, which is about the class.
    const XrayMethod* method_at(int position) const;
    const XrayClass& chosen_class() const { return class_at(class_list_.pick()); }
    const XrayMethod* chosen_method() const { return method_at(member_list_.pick()); }

    // Chooses the class in the class pane, and answers whether there is one of that name.
    bool open_class(std::string_view name);
    void resize(Size size);
    void focus_on(XrayPane pane);
    void toggle_sort();
    // Moves the choice in the pane that has the focus, or scrolls the listing.
    void move(int rows);
    int page_rows() const;
    void press(Point point);
    void scroll(XrayPane pane, int rows);

private:
    std::optional<int> position_of_class(std::string_view name) const;
    void choose_class(int position);
    void choose_member(int position);
    void show_member();
    int listing_rows() const { return XrayListing::rows_in(layout_.listing().height()); }

    const XrayData& data_;
    XrayLayout layout_;
    bool damaged_ = false;
    XrayList::Order order_ = XrayList::Order::NAME;
    XrayList class_list_, member_list_;
    XrayMembers members_;
    std::optional<std::string> body_;
    XrayListing listing_;
    int listing_scroll_ = 0;
};
