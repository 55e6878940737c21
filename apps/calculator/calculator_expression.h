#pragma once

#include <string>
#include <string_view>
#include <utility>

// An expression as it is being typed, in the ASCII that the parser reads. An edit that would make no sense where the
// expression ends is ignored.
class CalculatorExpression {
public:
    // Nothing is added from this length on, but what is added below it goes in whole.
    static constexpr size_t MAX_LENGTH = 48;

    explicit CalculatorExpression(std::string text = "") : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    bool ends_in_number() const { return !trailing_number().empty(); }
    // Whether there is more to work out than a number and its sign.
    bool has_operation() const;

    void add_digit(char digit);
    void add_point();
    // One of + - * / %. It replaces the operators before it, unless it is the sign of the number to come.
    void add_operator(char sign);
    // An earlier result, where a number can begin.
    void add_result(std::string_view result);
    void open_parenthesis();
    void close_parenthesis();
    // Of the last number, percentage or parenthesis; after an operator, of the one to come.
    void toggle_sign();
    void backspace();
    void remove_number();

private:
    // 0 before the first character.
    char before(size_t index) const { return index > 0 ? text_[index - 1] : '\0'; }
    char last() const { return before(text_.size()); }
    // Where the digits, the number with its exponent or the parenthesis that end at an index begin.
    size_t digits_start(size_t end) const;
    size_t number_start(size_t end) const;
    size_t parenthesis_start(size_t end) const;
    size_t last_operand_start() const;
    std::string_view trailing_number() const;
    void insert(size_t index, std::string_view text);
    void append(std::string_view text) { insert(text_.size(), text); }

    std::string text_;
};
