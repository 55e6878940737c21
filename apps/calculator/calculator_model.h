#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "apps/calculator/calculator_expression.h"
#include "apps/calculator/calculator_history.h"
#include "apps/calculator/calculator_keypad.h"

// The calculator without its window: it is either editing an expression or showing that expression's result.
class CalculatorModel {
public:
    static constexpr std::string_view ERROR = "Error";
    static constexpr std::string_view PASTABLE_CHARS = "0123456789.,+-*/%()xX";

    // Whole numbers in full and others to ten digits. RangeError for a value that could not be read back.
    static std::string format_number(double value);
    // With the keypad's signs in place of * / and -.
    static std::string pretty(std::string_view text);

    const std::string& expression() const { return expression_.text(); }
    // None while editing.
    const std::optional<std::string>& result() const { return result_; }
    // The result if there is one, else the expression.
    const std::string& shown() const { return result_ ? *result_ : expression(); }
    // "= 8" for 5+3; empty while the expression has no value or is only a number.
    std::string live_preview() const;
    // The display's two lines: the expression of the result or the preview above, and the figures, "0" for none.
    std::string note() const { return result_ ? pretty(expression()) + " =" : live_preview(); }
    std::string figures() const { return shown().empty() ? "0" : pretty(shown()); }
    // Whether the clear key takes only the number being typed.
    bool clears_entry() const { return !result_ && expression_.ends_in_number(); }
    // The clear key reads "C" while it would clear only the number being typed.
    std::string_view label_of(const CalculatorKeypad::Button& button) const {
        return button.kind == CalculatorKeypad::Kind::CLEAR && clears_entry() ? "C" : button.label;
    }
    const CalculatorHistory& history() const { return history_; }
    CalculatorHistory& history() { return history_; }

    void activate(CalculatorKey key);
    void clear_all();
    // Presses the key of each character that a paste uses, as the keyboard would, and never evaluates.
    void paste(std::string_view text);
    void reuse_result(int history_row);

private:
    // Both leave a shown result, the first for an empty expression and the second for one that begins with it.
    CalculatorExpression& start_over();
    CalculatorExpression& carry_on();
    std::optional<std::string> value_text() const;
    void evaluate();

    CalculatorExpression expression_;
    std::optional<std::string> result_;
    CalculatorHistory history_;
};
