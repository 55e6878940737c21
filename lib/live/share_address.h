#pragma once

#include <optional>
#include <string>
#include <string_view>

// A web address that may carry a program: the page, then "#code=" with the text and "&name=" with its file name.
// It comes from outside, so it may be any bytes.
class ShareAddress {
public:
    static constexpr std::string_view DEFAULT_NAME = "shared.rb";
    static constexpr size_t NAME_BYTES = 40;

    explicit ShareAddress(std::string text) : text_(std::move(text)) {}
    static ShareAddress carrying(std::string_view page, std::string_view name, std::string_view program);

    const std::string& text() const { return text_; }
    // What comes before the query and the fragment.
    std::string page() const;
    // The first value of that key in either of them, percent-decoded; empty when there is none.
    std::string parameter(std::string_view key) const;

    // Plain UTF-8 text with line feeds; none when there is no such thing in the address.
    std::optional<std::string> program() const;
    // Letters, digits, ".", "_" and "-", without a leading dot.
    std::string file_name() const;

private:
    std::string text_;
};
