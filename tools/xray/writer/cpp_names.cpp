/*
 * Shortens recorded C++ types and names by editing their text, without parsing them. Types lose
 * their default arguments first and are then respelled, since the string spellings match only once
 * those arguments are gone. Names and symbols share one bracket remover, which knows operators so
 * that it does not take their signs for brackets. Symbols are demangled before that, and come back
 * unchanged if they can't be.
 */
#include "tools/xray/writer/cpp_names.h"

#include <algorithm>
#include <memory>

#include <cxxabi.h>

#include "apps/xray/data/xray_data.h"
#include "lib/base/text.h"

namespace CppNames {
namespace {

constexpr std::string_view OPERATOR = "operator";

// Dropped where they are not a template's first argument.
constexpr std::string_view DEFAULT_ARGUMENTS[] = {
    "std::allocator<", "std::char_traits<", "std::default_delete<", "std::less<",
    "std::hash<",      "std::equal_to<",    "18446744073709551615", // a span's dynamic extent
};

// Whole words, in this order. Inside template arguments the compiler has forgotten every alias.
constexpr std::pair<std::string_view, std::string_view> SPELLINGS[] = {
    {"(anonymous namespace)::", ""},
    {"__cxx11::", ""},
    {"basic_string<char>", "string"},
    {"basic_string_view<char>", "string_view"},
    {"long long unsigned int", "uint64_t"},
    {"long long int", "int64_t"},
    {"long unsigned int", "uint64_t"},
    {"long int", "int64_t"},
    {"short unsigned int", "uint16_t"},
    {"short int", "int16_t"},
    {"unsigned int", "uint32_t"},
    {"unsigned char", "uint8_t"},
    {"signed char", "int8_t"},
    {"const Tessarine::Value&", XrayMethod::UNTYPED},
    {"Tessarine::Value", XrayMethod::UNTYPED},
    {"Tessarine::Raw", XrayMethod::UNTYPED},
    {"VALUE", XrayMethod::UNTYPED},
};

bool is_word(char byte) {
    return Text::is_letter(byte) || Text::is_digit(byte) || byte == '_';
}

// The offset after the bracket that closes the one at `open`.
size_t after_brackets(std::string_view text, size_t open) {
    // Both kinds of bracket share one depth. From the "<" of "a<b(c)>d" it goes 1, 2, 1, 0, and
    // the answer is 7, the offset of "d". An unclosed bracket reaches to the end of the text.
    int depth = 0;
    for (size_t at = open; at < text.size(); ++at) {
        depth += (text[at] == '<' || text[at] == '(') - (text[at] == '>' || text[at] == ')');
        if (depth == 0)
            return at + 1;
    }
    return text.size();
}

std::string without_default_arguments(std::string type) {
    for (const std::string_view argument : DEFAULT_ARGUMENTS) {
        const std::string listed = ", " + std::string(argument);
        for (size_t at; (at = type.find(listed)) != type.npos;) {
            const size_t end = at + listed.size();
            type.erase(at, (argument.ends_with('<') ? after_brackets(type, end - 1) : end) - at);
        }
    }
    // Dropping the last argument can leave a blank: "std::vector<int, std::allocator<int> >" is
    // "std::vector<int >" by now.
    return Text::replace_all(type, " >", ">");
}

void replace_words(std::string& text, std::string_view words, std::string_view replacement) {
    for (size_t at = 0; (at = text.find(words, at)) != text.npos;) {
        // Words that end in "::" may run on into a name, others may not. At the end of the text,
        // the byte read is the string's closing null.
        const bool whole =
            (at == 0 || !is_word(text[at - 1])) && !(is_word(words.back()) && is_word(text[at + words.size()]));
        if (whole)
            text.replace(at, words.size(), replacement);
        // Goes on behind the replacement, so that it is not searched again.
        at += whole ? replacement.size() : 1;
    }
}

// The length of the "()" or "<=" that the text begins with.
size_t operator_sign_length(std::string_view text) {
    // "operator<=>" gives 3. "operator+" gives 0, as its sign holds no bracket and is copied like
    // other text.
    return text.starts_with("()") ? 2 : std::min(text.find_first_not_of("<>=-"), text.size());
}

std::string without_brackets(std::string_view text) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        if (text.substr(at).starts_with(OPERATOR)) {
            const size_t length = OPERATOR.size() + operator_sign_length(text.substr(at + OPERATOR.size()));
            kept += text.substr(at, length);
            at += length;
        } else if (text[at] == '<' || text[at] == '(') {
            at = after_brackets(text, at);
        } else {
            kept += text[at++];
        }
    }
    return kept;
}

} // namespace

std::string readable_type(std::string_view type) {
    std::string readable = without_default_arguments(std::string(type));
    for (const auto& [recorded, written] : SPELLINGS)
        replace_words(readable, recorded, written);
    return readable;
}

std::string without_template_arguments(std::string_view name) {
    return std::string(Text::strip(without_brackets(name)));
}

std::string of_symbol(const std::string& symbol) {
    if (!symbol.starts_with("_Z"))
        return symbol;
    // The demangler allocates its answer with malloc, hence std::free, and gives null for a symbol
    // that it can't read.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, nullptr), std::free);
    if (!demangled)
        return symbol;

    // The anonymous namespace goes first, or only its brackets would be dropped and leave a stray
    // "::".
    std::string name = without_brackets(Text::replace_all(demangled.get(), "(anonymous namespace)::", ""));
    name = name.substr(0, name.find(" [clone"));
    // " &&" has to precede " &", which would leave one ampersand behind. The qualifiers must be
    // gone before the search for the last blank, or "A::size const" would end up as "const".
    for (const std::string_view noise : {"__cxx11::", "[abi:cxx11]", " const", " &&", " &"})
        name = Text::replace_all(name, noise, "");
    // A template's symbol spells its result type in front, but "vtable for" and "operator new" are names.
    if (!symbol.starts_with("_ZT") && !symbol.starts_with("_ZG"))
        name.erase(0, name.rfind(' ', name.find(OPERATOR)) + 1);
    // A clone's suffix was cut above in the demangler's spelling and returns in the symbol's:
    // "_Z3foov.cold" reads "foo.cold".
    return name + symbol.substr(std::min(symbol.find('.'), symbol.size()));
}

} // namespace CppNames
