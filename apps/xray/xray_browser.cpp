/*
 * Keeps the chosen class and member in step with the listing. A choice runs downwards:
 * choose_class() loads the members, rebuilds their list and calls choose_member(), which has
 * show_member() fill the listing. Both lists work with positions, which depend on the sort order,
 * while the data is indexed by item, so one has to be translated into the other.
 */
#include "apps/xray/xray_browser.h"

#include <climits>

#include "lib/base/error.h"

using enum XrayPane;

namespace {

std::vector<int> sizes_of(const auto& items, std::vector<int> sizes = {}) {
    for (const auto& item : items)
        sizes.push_back(item.code_bytes);
    return sizes;
}

} // namespace

XrayBrowser::XrayBrowser(const XrayData& data, const XrayLayout& layout)
    : data_(data), layout_(layout), class_list_(sizes_of(data.classes()), order_) {
    if (!has_data())
        return;
    choose_class(position_of_class(FIRST_CLASS).value_or(0));
    // Row 0 is about the class itself, so this picks the first row below it.
    choose_member(1);
    focus_on(MEMBERS);
}

const XrayMethod* XrayBrowser::method_at(int position) const {
    // Item 0 is the row about the class, so item 3 is methods[2].
    return position == 0 ? nullptr : &members_.methods[member_list_.item_at(position) - 1];
}

bool XrayBrowser::open_class(std::string_view name) {
    const auto position = position_of_class(name);
    if (!position)
        return false;
    // Set directly, because choose_class() fills the listing anyway, and then at the width that
    // goes with the new focus.
    layout_.focus = CLASSES;
    choose_class(*position);
    return true;
}

void XrayBrowser::resize(Size size) {
    layout_.size = size;
    show_member();
}

void XrayBrowser::focus_on(XrayPane pane) {
    layout_.focus = pane;
    if (layout_.narrow())
        show_member(); // The listing's width has changed.
}

void XrayBrowser::toggle_sort() {
    order_ = order_ == XrayList::Order::NAME ? XrayList::Order::SIZE : XrayList::Order::NAME;
    class_list_.sort(order_, layout_.list_rows());
    member_list_.sort(order_, layout_.list_rows());
}

void XrayBrowser::move(int rows) {
    switch (layout_.focus) {
    // The sum may lie far outside the list, as Home and End ask for a million rows, so choose()
    // has to accept such a position.
    case CLASSES: return choose_class(class_list_.pick() + rows);
    case MEMBERS: return choose_member(member_list_.pick() + rows);
    case LISTING: return scroll(LISTING, rows);
    }
}

int XrayBrowser::page_rows() const {
    // One row less than fits, so that a row of the old page stays in sight.
    return (layout_.focus == LISTING ? listing_rows() : layout_.list_rows()) - 1;
}

void XrayBrowser::press(Point point) {
    const Rect panes = layout_.panes();
    if (!panes.contains(point))
        return;
    layout_.focus = layout_.pane_at(point.x);
    // With 5 rows scrolled away, a press on row 3 picks position 8. A press below the last row
    // only moves the focus.
    const int row = (point.y - panes.top()) / XrayLayout::ROW_H;
    if (layout_.focus == CLASSES && class_list_.scroll() + row < class_list_.size())
        choose_class(class_list_.scroll() + row);
    else if (layout_.focus == MEMBERS && member_list_.scroll() + row < member_list_.size())
        choose_member(member_list_.scroll() + row);
}

void XrayBrowser::scroll(XrayPane pane, int rows) {
    // A listing shorter than its pane has an upper limit of 0 and cannot scroll.
    if (pane == LISTING)
        listing_scroll_ = std::clamp(listing_scroll_ + rows, 0, std::max(listing_.size() - listing_rows(), 0));
    else
        (pane == CLASSES ? class_list_ : member_list_).scroll_by(rows, layout_.list_rows());
}

std::optional<int> XrayBrowser::position_of_class(std::string_view name) const {
    const auto classes = data_.classes();
    const auto found = std::ranges::find(classes, name, &XrayClass::name);
    if (!has_data() || name.empty() || found == classes.end())
        return std::nullopt;
    // The search gives an index into the data, which the list turns into the row where the current
    // order puts it.
    return class_list_.position_of(static_cast<int>(found - classes.begin()));
}

void XrayBrowser::choose_class(int position) {
    class_list_.choose(position, layout_.list_rows());
    // The kept body belongs to the class before. The new one is unpacked only when show_member()
    // first needs it for a method.
    body_.reset();
    if (attempt([&] { members_ = chosen_class().members(); }))
        damaged_ = true;
    // The row about the class counts as the largest, which keeps it on top.
    member_list_ = XrayList(sizes_of(members_.methods, {INT_MAX}), order_);
    choose_member(0);
}

void XrayBrowser::choose_member(int position) {
    member_list_.choose(position, layout_.list_rows());
    show_member();
}

void XrayBrowser::show_member() {
    if (!has_data())
        return;
    listing_.fit(layout_.listing().width());
    listing_scroll_ = 0;
    const XrayMethod* method = chosen_method();
    if (!method)
        return listing_.show_class(chosen_class(), members_.fields, data_.summary());
    const auto failure = attempt([&] {
        // Unpacked once and reused for the other methods of the class. Both this and the cutting
        // of a method's lines can raise an error, so they share one attempt.
        if (!body_)
            body_ = chosen_class().body();
        listing_.show_method(*method, *body_);
    });
    damaged_ = failure.has_value();
}
