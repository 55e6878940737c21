/*
 * Edits a typed expression held as plain text, with no other state. Each edit looks back from the
 * end to decide whether it fits there, and the private helpers walk backwards from an index to
 * find where a number or a parenthesis begins. What is added goes through insert, which applies
 * the length limit.
 */
#include "apps/calculator/calculator_expression.h"

#include <algorithm>

#include "apps/calculator/calculator_parser.h"

namespace {

bool is_one_of(char character, std::string_view set) {
    return set.find(character) != std::string_view::npos;
}

bool is_number_char(char character) {
    return is_one_of(character, CalculatorParser::NUMBER_CHARS);
}

bool is_binary_operator(char character) {
    return is_one_of(character, "+-*/");
}

// A "+" or "-" after such a character is an operator; after any other it is a sign.
bool ends_value(char character) {
    return is_number_char(character) || is_one_of(character, ")%");
}

} // namespace

bool CalculatorExpression::has_operation() const {
    // The search starts at the second character, so the sign in "-5" does not count, while "-5+2"
    // has an operation.
    return text_.find_first_of("+-*/%", 1) != std::string::npos;
}

void CalculatorExpression::add_digit(char digit) {
    append({&digit, 1});
}

void CalculatorExpression::add_point() {
    // A second point in "1.5", or one in an exponent, is ignored. With no number to continue, "3+"
    // becomes "3+0.".
    if (trailing_number().find_first_of(".e") == std::string_view::npos)
        append(ends_in_number() ? "." : "0.");
}

void CalculatorExpression::add_operator(char sign) {
    if (sign == '-' && (text_.empty() || is_one_of(last(), "(*/")))
        return append("-");
    // Strips the whole run, so "+" after "2*-" gives "2+". After "(-" only "(" is left, which ends
    // no value, and nothing is added.
    while (is_binary_operator(last()))
        text_.pop_back();
    if (ends_value(last()))
        append({&sign, 1});
}

void CalculatorExpression::add_result(std::string_view result) {
    if (is_number_char(last()) || last() == ')')
        return;
    append(result);
}

void CalculatorExpression::open_parenthesis() {
    append("(");
}

void CalculatorExpression::close_parenthesis() {
    if (ends_value(last()) && std::ranges::count(text_, '(') > std::ranges::count(text_, ')'))
        append(")");
}

void CalculatorExpression::toggle_sign() {
    const size_t start = last_operand_start();
    const char sign = before(start);
    // "5-3" becomes "5+3", because the minus follows a value. In "2*-3" it is a sign and is
    // erased, giving "2*3".
    if (is_one_of(sign, "+-") && ends_value(before(start - 1)))
        text_[start - 1] = sign == '+' ? '-' : '+';
    else if (sign == '-')
        text_.erase(start - 1, 1);
    else // In "(2)3" the product has to be spelled out, or the sign would turn it into a difference.
        insert(start, ends_value(sign) ? "*-" : "-");
}

void CalculatorExpression::backspace() {
    if (text_.empty())
        return;
    // An exponent is not left without digits: "1e+2" loses the "2" and then "+" and "e", leaving
    // "1".
    do
        text_.pop_back();
    while (text_.ends_with('e') || text_.ends_with("e+") || text_.ends_with("e-"));
}

void CalculatorExpression::remove_number() {
    text_.resize(number_start(text_.size()));
}

size_t CalculatorExpression::digits_start(size_t end) const {
    while (is_number_char(before(end)))
        --end;
    return end;
}

size_t CalculatorExpression::number_start(size_t end) const {
    const size_t digits = digits_start(end);
    // In "1e+20" the sign follows an "e", so the number starts at 0; in "5+20" it does not, and
    // the number starts at 2.
    const size_t exponent = is_one_of(before(digits), "+-") ? digits - 1 : digits;
    return before(exponent) == 'e' ? digits_start(exponent - 1) : digits;
}

size_t CalculatorExpression::parenthesis_start(size_t end) const {
    int depth = 0;
    // The index must be just past a ")", which the first step counts. From the end of "2*(3+(1))"
    // the depth reaches 2 and is back to 0 at index 2.
    do {
        --end;
        depth += (text_[end] == ')') - (text_[end] == '(');
    } while (depth > 0 && end > 0);
    return end;
}

size_t CalculatorExpression::last_operand_start() const {
    size_t end = text_.size();
    // Percent signs belong to their operand, so the sign of "50%" goes before the 50.
    while (before(end) == '%')
        --end;
    return before(end) == ')' ? parenthesis_start(end) : number_start(end);
}

std::string_view CalculatorExpression::trailing_number() const {
    return std::string_view(text_).substr(number_start(text_.size()));
}

void CalculatorExpression::insert(size_t index, std::string_view text) {
    if (text_.size() < MAX_LENGTH)
        text_.insert(index, text);
}
