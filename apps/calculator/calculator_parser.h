#pragma once

#include <string_view>
#include <vector>

// Works out one arithmetic expression by recursive descent. It raises ArgumentError for text that is none, RangeError
// for a number that no double holds, and ZeroDivisionError.
//
//     sum     = product { ("+" | "-") product }
//     product = unary { ["*" | "/"] unary }
//     unary   = ("-" | "+") unary | primary { "%" }
//     primary = "(" sum [")"] | number
class CalculatorParser {
public:
    static constexpr std::string_view NUMBER_CHARS = "0123456789.";

    // The source must outlive the parser.
    explicit CalculatorParser(std::string_view source);

    // Overflow is no error here: the value may be infinite or NaN.
    double evaluate();

private:
    struct Term {
        double value;
        // A single factor with "%" after it. Added or taken away, it is a share of what stands before it.
        bool lone_percent = false;
    };

    // Both answer the empty text past the end.
    std::string_view peek() const;
    std::string_view advance();
    bool accept(std::string_view token);

    double parse_sum();
    Term parse_product();
    Term parse_unary();
    Term parse_percent();
    double parse_primary();

    std::vector<std::string_view> tokens_;
    size_t position_ = 0;
};
