/*
 * Turns key presses into an expression, its result and a history of results. Each key passes
 * through activate, which uses start_over or carry_on to leave a shown result before it edits.
 * While result_ is set, the expression behind it stays untouched for the display's upper line.
 */
#include "apps/calculator/calculator_model.h"

#include <cmath>
#include <utility>

#include "apps/calculator/calculator_parser.h"
#include "lib/base/error.h"
#include "lib/base/text.h"

namespace {

constexpr double WHOLE_NUMBER_LIMIT = 1e15;
// Anything larger may round, at ten digits, to a number beyond the doubles.
constexpr double LARGEST = 1.797693134e308;
constexpr std::pair<std::string_view, std::string_view> DISPLAY_SIGNS[] = {{"*", "×"}, {"/", "÷"}, {"-", "–"}};

} // namespace

std::string CalculatorModel::format_number(double value) {
    // Written as a negation so that NaN, which fails every comparison, is refused along with
    // infinity.
    if (!(std::abs(value) <= LARGEST))
        throw RangeError("not a number");
    if (std::abs(value) < WHOLE_NUMBER_LIMIT && value == std::trunc(value))
        return std::to_string(static_cast<int64_t>(value));
    return fmt::format("{:.10g}", value);
}

std::string CalculatorModel::pretty(std::string_view text) {
    std::string displayed(text);
    for (const auto& [plain, sign] : DISPLAY_SIGNS)
        displayed = Text::replace_all(displayed, plain, sign);
    return displayed;
}

std::string CalculatorModel::live_preview() const {
    const auto value = expression_.has_operation() ? value_text() : std::nullopt;
    return value ? "= " + *value : "";
}

// After the result 8, a digit 2 starts the new expression "2", while a plus carries on with "8+".
// A closing parenthesis does nothing then.
void CalculatorModel::activate(CalculatorKey key) {
    using enum CalculatorKey;
    switch (key) {
    case CLEAR: return clears_entry() ? expression_.remove_number() : clear_all();
    case BACKSPACE: return start_over().backspace();
    case EQUALS: return evaluate();
    case SIGN: return carry_on().toggle_sign();
    case OPEN: return start_over().open_parenthesis();
    case CLOSE: return result_ ? void() : expression_.close_parenthesis();
    case POINT: return start_over().add_point();
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case PERCENT: return carry_on().add_operator(static_cast<char>(key));
    default: return start_over().add_digit(static_cast<char>(key));
    }
}

void CalculatorModel::clear_all() {
    expression_ = CalculatorExpression();
    result_.reset();
}

// The optional is dereferenced unchecked, so key_for must know each character in PASTABLE_CHARS.
void CalculatorModel::paste(std::string_view text) {
    // Each of these stands for a key. All others are dropped, the display's own signs and "=" too.
    for (const char character : text)
        if (Text::contains(PASTABLE_CHARS, {&character, 1}))
            activate(*CalculatorKeypad::key_for(character));
}

void CalculatorModel::reuse_result(int history_row) {
    start_over().add_result(history_[history_row].result);
}

CalculatorExpression& CalculatorModel::start_over() {
    if (result_)
        clear_all();
    return expression_;
}

// Goes on from the result's text, not from the unrounded value: 1/3 followed by *3 gives
// 0.9999999999. After an error the expression starts empty.
CalculatorExpression& CalculatorModel::carry_on() {
    if (const auto result = std::exchange(result_, std::nullopt))
        expression_ = CalculatorExpression(result == ERROR ? "" : *result);
    return expression_;
}

// Parser errors and values that format_number refuses both end as none, so an unfinished "5+" has
// no preview.
std::optional<std::string> CalculatorModel::value_text() const {
    std::string text;
    if (attempt([&] { text = format_number(CalculatorParser(expression()).evaluate()); }))
        return std::nullopt;
    return text;
}

// A second press of the equals key finds result_ set and adds no second row. A failure shows ERROR
// but leaves the history as it was.
void CalculatorModel::evaluate() {
    if (result_ || expression().empty())
        return;
    const auto value = value_text();
    result_ = value.value_or(std::string(ERROR));
    if (value)
        history_.add({pretty(expression()), *value});
}
