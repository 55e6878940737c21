/*
 * Splits the whole text into tokens in the constructor and then evaluates them while parsing,
 * without building a tree. The parse methods call each other from sum down to primary and share
 * position_, which only moves forward, so evaluate works once per parser. The tokens are views
 * into the source.
 */
#include "apps/calculator/calculator_parser.h"

#include <algorithm>
#include <charconv>

#include "lib/base/error.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"

namespace {

constexpr std::string_view SIGNS = "+-*/%()";

bool is_number(std::string_view token) {
    return !token.empty() && Text::contains(CalculatorParser::NUMBER_CHARS, token.substr(0, 1));
}

// Keeps "1e+15", as format_number writes it, in one token, while "1+15" becomes three. A second
// point is let through here, and read_number then refuses "1.2.3".
bool continues_number(std::string_view number, char next) {
    if (next == 'e')
        return !Text::contains(number, "e");
    if (next == '+' || next == '-')
        return number.ends_with('e');
    return is_number({&next, 1});
}

std::string_view first_token(std::string_view text) {
    if (!is_number(text)) {
        const std::string_view sign = Utf8::first(text, 1);
        if (!Text::contains(SIGNS, sign))
            throw ArgumentError("unknown sign {}", sign);
        return sign;
    }
    size_t length = 1;
    while (length < text.size() && continues_number(text.substr(0, length), text[length]))
        ++length;
    return text.substr(0, length);
}

double read_number(std::string_view token) {
    double value = 0;
    const auto [end, failure] = std::from_chars(token.begin(), token.end(), value);
    if (failure == std::errc::result_out_of_range)
        throw RangeError("{} is out of range", token);
    // An expression that breaks off, such as "5+", ends here too: advance gives the empty text,
    // which is no number.
    if (failure != std::errc{} || end != token.end())
        throw ArgumentError("expected a number, got {}", token);
    return value;
}

double divide(double dividend, double divisor) {
    if (divisor == 0)
        throw Error("ZeroDivisionError", "divided by 0");
    return dividend / divisor;
}

} // namespace

CalculatorParser::CalculatorParser(std::string_view source) {
    while (!source.empty())
        source.remove_prefix(tokens_.emplace_back(first_token(source)).size());
}

double CalculatorParser::evaluate() {
    const double value = parse_sum();
    if (!peek().empty())
        throw ArgumentError("unexpected {}", peek());
    return value;
}

std::string_view CalculatorParser::peek() const {
    return position_ < tokens_.size() ? tokens_[position_] : "";
}

std::string_view CalculatorParser::advance() {
    const std::string_view token = peek();
    ++position_;
    return token;
}

bool CalculatorParser::accept(std::string_view token) {
    if (peek() != token)
        return false;
    advance();
    return true;
}

double CalculatorParser::parse_sum() {
    double sum = parse_product().value;
    while (peek() == "+" || peek() == "-") {
        const double sign = advance() == "+" ? 1 : -1;
        const Term term = parse_product();
        // A lone percent is a share of the sum so far: 200+10% adds 0.1 * 200 and gives 220. In
        // 200+10%*2 the product has cleared the flag, so the sum is 200.2.
        sum += sign * (term.lone_percent ? term.value * sum : term.value);
    }
    return sum;
}

CalculatorParser::Term CalculatorParser::parse_product() {
    for (Term product = parse_unary();;) {
        if (accept("/"))
            product = {divide(product.value, parse_unary().value)};
        else if (accept("*") || peek() == "(" || is_number(peek()))
            product = {product.value * parse_unary().value};
        else
            return product;
    }
}

CalculatorParser::Term CalculatorParser::parse_unary() {
    if (accept("-")) {
        const Term term = parse_unary();
        // The flag is passed on, so 200+-10% is 180.
        return {-term.value, term.lone_percent};
    }
    return accept("+") ? parse_unary() : parse_percent();
}

CalculatorParser::Term CalculatorParser::parse_percent() {
    Term term{parse_primary()};
    while (accept("%"))
        term = {term.value / 100, true};
    return term;
}

double CalculatorParser::parse_primary() {
    if (!accept("("))
        return read_number(advance());
    const double value = parse_sum();
    // The answer is ignored on purpose of the grammar: "2*(3+4" counts as closed and gives 14.
    accept(")");
    return value;
}
