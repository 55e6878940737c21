#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <fmt/core.h>

// A failure with a class name and a message. It crosses into Ruby as the exception of that class, and back.
class Error : public std::exception {
public:
    Error(std::string class_name, std::string message)
        : class_name_(std::move(class_name)), message_(std::move(message)) {}

    // Any C++ exception under the class name that Ruby has for the same trouble.
    static Error from(const std::exception& exception);

    const std::string& class_name() const { return class_name_; }
    const std::string& message() const { return message_; }
    std::string describe() const { return class_name_ + ": " + message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string class_name_;
    std::string message_;
};

// A value of the right type that the operation cannot take.
struct ArgumentError : Error {
    template <typename... Values>
    explicit ArgumentError(fmt::format_string<Values...> text, Values&&... values)
        : Error("ArgumentError", fmt::format(text, std::forward<Values>(values)...)) {}
};

// A position outside a collection.
struct IndexError : Error {
    template <typename... Values>
    explicit IndexError(fmt::format_string<Values...> text, Values&&... values)
        : Error("IndexError", fmt::format(text, std::forward<Values>(values)...)) {}
};

// A number that does not fit where it has to go.
struct RangeError : Error {
    template <typename... Values>
    explicit RangeError(fmt::format_string<Values...> text, Values&&... values)
        : Error("RangeError", fmt::format(text, std::forward<Values>(values)...)) {}
};

// A value of the wrong type, from Ruby.
struct TypeError : Error {
    template <typename... Values>
    explicit TypeError(fmt::format_string<Values...> text, Values&&... values)
        : Error("TypeError", fmt::format(text, std::forward<Values>(values)...)) {}
};

// Runs the action and answers its failure, if any. The caller then handles it outside any catch block, where it is
// free to yield. A killed task's unwinding is no std::exception and passes through.
template <typename Action>
[[nodiscard]] std::optional<Error> attempt(Action&& action) {
    try {
        std::forward<Action>(action)();
        return std::nullopt;
    } catch (const std::exception& exception) {
        return Error::from(exception);
    }
}
