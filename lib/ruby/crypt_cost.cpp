#include "lib/ruby/crypt_cost.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include <fmt/format.h>

namespace CryptCost {
namespace {

// The ceilings. Each costs a second or two of an emulated processor, a fraction of one on a real one.
constexpr uint64_t SHA256_ROUNDS = 400'000, SHA512_ROUNDS = 600'000, SHA1_ROUNDS = 250'000, SUN_MD5_ROUNDS = 300'000;
constexpr uint64_t BCRYPT_COST = 13;
constexpr uint64_t DES_ROUNDS = 5'000'000;
// N × r × p for scrypt and yescrypt, which also need 128 bytes for each of N × r: this one, 64 MB, is what bounds them.
constexpr uint64_t MEMORY_HARD_WORK = uint64_t{1} << 19;

// A round of $5$, $6$ and $sha1$ hashes the key as well, so their ceilings hold for keys of up to SHORT_KEY bytes.
// A longer one makes a round cost (round + key) / (round + SHORT_KEY) times as much, where round is the length of key
// that costs what the rest of a round does: 50 bytes for $5$, 100 for $6$ and 150 for $sha1$, a little under what
// each measures, so that no key makes the ceiling's hash slower than a short one's.
constexpr uint64_t SHORT_KEY = 16;

// Whatever a setting's numbers say, the work is counted in a word that cannot wrap.
constexpr uint64_t MUCH = uint64_t{1} << 62;

uint64_t times(uint64_t a, uint64_t b) {
    return a != 0 && b > MUCH / a ? MUCH : a * b;
}

// The hash's alphabet, in which its settings write numbers too.
std::optional<uint64_t> digit64(char character) {
    static constexpr std::string_view ALPHABET = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const auto at = ALPHABET.find(character);
    return at == std::string_view::npos ? std::nullopt : std::optional<uint64_t>(at);
}

// Decimal digits up to the next '$', or the end. Anything else answers MUCH, since the library reads some fields as
// strtoul does, where a sign turns a small number into a huge one.
uint64_t decimal(std::string_view field) {
    field = field.substr(0, field.find('$'));
    uint64_t value = 0;
    for (const char digit : field) {
        if (digit < '0' || digit > '9')
            return MUCH;
        value = std::min(MUCH, value * 10 + static_cast<uint64_t>(digit - '0'));
    }
    return value;
}

// A little-endian number of so many characters of the alphabet. Nothing if one is not in it: then the library
// refuses the setting itself.
std::optional<uint64_t> little_endian64(std::string_view& text, size_t characters) {
    if (text.size() < characters)
        return std::nullopt;
    uint64_t value = 0;
    for (size_t at = 0; at < characters; ++at) {
        const auto digit = digit64(text[at]);
        if (!digit)
            return std::nullopt;
        value |= *digit << (6 * at);
    }
    text.remove_prefix(characters);
    return value;
}

// yescrypt's numbers have a length of their own: the first character says how many follow, and a floor is added.
std::optional<uint64_t> variable64(std::string_view& text, uint64_t floor) {
    if (text.empty())
        return std::nullopt;
    auto first = digit64(text.front());
    if (!first)
        return std::nullopt;
    text.remove_prefix(1);
    uint64_t value = floor, start = 0, end = 47, more = 0, bits = 0;
    while (*first > end) {
        value += (end + 1 - start) << bits;
        start = end + 1;
        end = start + (62 - end) / 2;
        ++more;
        bits += 6;
    }
    value += (*first - start) << bits;
    for (; more > 0; --more) {
        const auto next = text.empty() ? std::nullopt : digit64(text.front());
        if (!next)
            return std::nullopt;
        text.remove_prefix(1);
        bits -= 6;
        value += *next << bits;
    }
    return value;
}

std::optional<uint64_t> power_of_two(std::optional<uint64_t> log2) {
    if (!log2)
        return std::nullopt;
    return *log2 >= 62 ? MUCH : uint64_t{1} << *log2;
}

// "$7$", then log2 N in one character, r and p in five each.
std::optional<uint64_t> scrypt_work(std::string_view parameters) {
    const auto n = power_of_two(little_endian64(parameters, 1));
    const auto r = little_endian64(parameters, 5), p = little_endian64(parameters, 5);
    if (!n || !r || !p)
        return std::nullopt;
    return times(times(*n, *r), *p);
}

// "$y$", then its flavour, log2 N and r, and optionally a set of flags saying which of p, t and others follow. Each
// further pass of t costs about what the first did.
std::optional<uint64_t> yescrypt_work(std::string_view parameters) {
    const auto flavour = variable64(parameters, 0);
    const auto n = power_of_two(variable64(parameters, 1));
    const auto r = variable64(parameters, 1);
    if (!flavour || !n || !r)
        return std::nullopt;
    uint64_t p = 1, t = 0;
    if (!parameters.empty() && parameters.front() != '$') {
        const auto flags = variable64(parameters, 1);
        if (!flags)
            return std::nullopt;
        const auto p_given = *flags & 1 ? variable64(parameters, 2) : std::optional<uint64_t>(1);
        const auto t_given = *flags & 2 ? variable64(parameters, 1) : std::optional<uint64_t>(0);
        if (!p_given || !t_given)
            return std::nullopt;
        p = *p_given;
        t = *t_given;
    }
    return times(times(times(*n, *r), p), t + 1);
}

struct Method {
    std::string_view prefix;
    std::string_view name;
    uint64_t ceiling;
    std::string_view unit;
    // The cost that the rest of the setting asks for; nothing where the library refuses the setting anyway.
    std::optional<uint64_t> (*cost)(std::string_view rest);
    // The round's own work in bytes of key, or 0 where the key's length costs nothing that counts.
    uint64_t round = 0;

    // The ceiling for a key of so many bytes.
    uint64_t ceiling_for(size_t key_bytes) const {
        if (round == 0 || key_bytes <= SHORT_KEY)
            return ceiling;
        return times(ceiling, round + SHORT_KEY) / (round + std::min<uint64_t>(key_bytes, MUCH));
    }
};

std::optional<uint64_t> rounds(std::string_view rest) {
    return decimal(rest);
}

// The methods whose cost a setting chooses. The others ($1$, $3$ and DES of two characters) cost little and always
// the same. SunMD5 reads its count after a comma or after a '$'.
constexpr Method METHODS[] = {
    {"$5$rounds=", "$5$", SHA256_ROUNDS, "rounds", rounds, 50},
    {"$6$rounds=", "$6$", SHA512_ROUNDS, "rounds", rounds, 100},
    {"$sha1$", "$sha1$", SHA1_ROUNDS, "rounds", rounds, 150},
    {"$md5,rounds=", "$md5$", SUN_MD5_ROUNDS, "rounds", rounds},
    {"$md5$rounds=", "$md5$", SUN_MD5_ROUNDS, "rounds", rounds},
    {"_", "_", DES_ROUNDS, "rounds", [](std::string_view rest) { return little_endian64(rest, 4); }},
    {"$7$", "$7$", MEMORY_HARD_WORK, "N*r*p", scrypt_work},
    {"$y$", "$y$", MEMORY_HARD_WORK, "N*r*p*(t+1)", yescrypt_work},
    {"$gy$", "$gy$", MEMORY_HARD_WORK, "N*r*p*(t+1)", yescrypt_work},
};

// Writes the text into the refusal, cut to its room; formatting there allocates nothing and throws nothing.
template <typename... Arguments>
Refusal refused(fmt::format_string<Arguments...> format, Arguments&&... arguments) {
    Refusal refusal;
    fmt::format_to_n(refusal.text, sizeof refusal.text - 1, format, std::forward<Arguments>(arguments)...);
    return refusal;
}

// "$2a$", "$2b$", "$2x$" and "$2y$", then the cost in two digits: 2**cost rounds.
std::optional<Refusal> bcrypt_refusal(std::string_view setting) {
    if (setting.size() < 7 || !setting.starts_with("$2") || setting[3] != '$')
        return std::nullopt;
    const auto digit = [](char character) { return character >= '0' && character <= '9'; };
    if (!digit(setting[4]) || !digit(setting[5]))
        return std::nullopt;
    const auto cost = static_cast<uint64_t>((setting[4] - '0') * 10 + (setting[5] - '0'));
    if (cost <= BCRYPT_COST)
        return std::nullopt;
    return refused("crypt: the cost of {} is at most {}", setting.substr(0, 4), BCRYPT_COST);
}

} // namespace

Refusal refusal(std::string_view setting, size_t key_bytes) {
    if (auto refusal = bcrypt_refusal(setting))
        return *refusal;
    for (const auto& method : METHODS) {
        if (!setting.starts_with(method.prefix))
            continue;
        const auto cost = method.cost(setting.substr(method.prefix.size()));
        const auto ceiling = method.ceiling_for(key_bytes);
        if (!cost || *cost <= ceiling)
            return {};
        if (ceiling == method.ceiling)
            return refused("crypt: {} takes at most {} {}", method.name, ceiling, method.unit);
        return refused("crypt: {} takes at most {} {} with a key of {} bytes", method.name, ceiling, method.unit,
                       key_bytes);
    }
    return {};
}

} // namespace CryptCost
