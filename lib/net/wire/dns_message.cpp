/*
 * Reads and builds DNS messages over a view of bytes that it does not own, so a parsed message can
 * be used only while those bytes live. Parsing fills the header's numbers alone; names and records
 * are walked anew from the bytes at each call. Three walks over a name share the work:
 * after_name() steps over it in place, name_at() makes lenient text for display, and
 * comparable_name() gives the strict form that matching rests on. The search for the address asked
 * for joins them, following aliases through the list that answers() builds.
 */
#include "lib/net/wire/dns_message.h"

#include <algorithm>

#include "lib/base/text.h"
#include "lib/net/wire/net_bytes.h"

namespace {

constexpr uint8_t POINTER = 0xC0;
constexpr uint16_t POINTER_TARGET = 0x3FFF;
constexpr int MOST_JUMPS = 8;
// LONGEST_NAME counts the length bytes and the closing zero too. KIND_AND_CLASS is the two 16-bit
// numbers behind the name in a question.
constexpr size_t LONGEST_LABEL = 63, LONGEST_NAME = 255, LONGEST_SHOWN_NAME = 100, KIND_AND_CLASS = 4;

auto layout(DnsMessage& message) {
    return std::tie(message.identifier, message.flags, message.question_count, message.answer_count,
                    message.authority_count, message.extra_count);
}

auto layout(DnsMessage::Record& record) {
    return std::tie(record.kind, record.network_class, record.lifetime, record.length);
}

// Both top bits must be set: 0xC0 is a pointer, 0x80 is not.
bool is_pointer(uint8_t length) {
    return (length & POINTER) == POINTER;
}

bool fits_a_label(uint8_t byte) {
    return byte != ' ' && !Text::is_control(byte);
}

// Writes each label behind its length and ends with a zero: "a.b" becomes 1 a 1 b 0, five bytes.
std::optional<ByteVector> encode_name(std::string_view name) {
    if (name.ends_with('.'))
        name.remove_suffix(1);
    // A dot still at the end after one was removed means an empty last label. A lone "." is empty
    // by now, so the root cannot be asked for.
    if (name.empty() || name.ends_with('.') || !std::ranges::all_of(name, fits_a_label))
        return std::nullopt;
    ByteVector bytes;
    for (const std::string& label : Text::split(name, ".")) {
        if (label.empty() || label.size() > LONGEST_LABEL)
            return std::nullopt;
        bytes.push_back(label.size());
        NetBytes::push(bytes, Bytes::of(label));
    }
    bytes.push_back(0);
    // A name of n characters takes n + 2 bytes, so 253 characters are the most that pass.
    return bytes.size() <= LONGEST_NAME ? std::optional(bytes) : std::nullopt;
}

} // namespace

std::optional<DnsMessage> DnsMessage::parse(ByteView bytes) {
    DnsMessage message{.bytes = bytes};
    // Only the 12 bytes of the header must be there. The counts are taken as claimed, and the
    // walks check them against the bytes.
    return NetBytes::unpack(bytes, layout(message)) ? std::optional(message) : std::nullopt;
}

std::optional<ByteVector> DnsMessage::question(uint16_t identifier, std::string_view name) {
    // The name becomes the start of the body, kind and class go behind it, and pack() puts the
    // header in front: 12 + 5 + 4 = 21 bytes for "a.b".
    auto body = encode_name(name);
    if (!body)
        return std::nullopt;
    NetBytes::push(*body, ADDRESS_RECORD);
    NetBytes::push(*body, INTERNET);
    DnsMessage message{.identifier = identifier, .flags = RECURSION_WANTED, .question_count = 1};
    return NetBytes::pack(layout(message), *body);
}

std::string DnsMessage::name_at(size_t offset) const {
    std::string name;
    int jumps = 0;
    // The limit on jumps ends a name that points at itself. The size is tested before a label is
    // added, so the last label can take the text past the limit.
    while (offset < bytes.size() && bytes[offset] != 0 && jumps < MOST_JUMPS && name.size() < LONGEST_SHOWN_NAME) {
        const uint8_t length = bytes[offset];
        if (!is_pointer(length)) {
            name += (name.empty() ? "" : ".") + NetBytes::printable(NetBytes::clip(bytes, offset + 1, length));
            offset += 1 + length;
        } else if (Bytes::holds(bytes, offset, 2)) {
            offset = NetBytes::u16(bytes, offset) & POINTER_TARGET;
            ++jumps;
        } else {
            break;
        }
    }
    return name.empty() ? "." : name;
}

// Pointers are not followed, since a name ends in place with the two bytes of its first one. The
// result can lie beyond the message, as when a pointer begins in the last byte, so callers must
// check it before they read there.
size_t DnsMessage::after_name(size_t offset) const {
    for (; offset < bytes.size(); offset += 1 + bytes[offset]) {
        if (is_pointer(bytes[offset]))
            return offset + 2;
        if (bytes[offset] == 0)
            return offset + 1;
    }
    return offset;
}

// Each pointer must lead to a place before where the labels it follows began, as one to an earlier name does, so that
// no name can run round in a loop.
std::optional<std::string> DnsMessage::comparable_name(size_t offset) const {
    std::string name;
    // Here start is where the present run of labels began. Each jump must go below it and then
    // lowers it, so jumps run out: from 40 a pointer to 12 is followed, but one from there back to
    // 40 is refused.
    for (size_t start = offset; offset < bytes.size();) {
        const uint8_t label = bytes[offset];
        // The root gives an empty string, which is still a value and not the same as no name.
        if (label == 0)
            return name;
        if (is_pointer(label)) {
            if (!Bytes::holds(bytes, offset, 2) || (NetBytes::u16(bytes, offset) & POINTER_TARGET) >= start)
                return std::nullopt;
            start = offset = NetBytes::u16(bytes, offset) & POINTER_TARGET;
        } else if (label > LONGEST_LABEL || name.size() + 1 + label >= LONGEST_NAME ||
                   !Bytes::holds(bytes, offset + 1, label)) {
            // With 250 bytes gathered a label of 3 still fits, as 254 leaves room for the closing
            // zero, and one of 4 does not.
            return std::nullopt;
        } else {
            // The length keeps the borders of labels apart: one label "a.b" differs from the
            // labels "a" and "b", which text joined by dots would not show.
            name += static_cast<char>(label);
            for (const uint8_t byte : bytes.subspan(offset + 1, label))
                name += static_cast<char>(Text::is_upper(byte) ? byte | 0x20 : byte);
            offset += 1 + label;
        }
    }
    return std::nullopt;
}

uint16_t DnsMessage::asked_kind() const {
    const size_t at = after_name(HEADER_BYTES);
    return Bytes::holds(bytes, at, 2) ? NetBytes::u16(bytes, at) : 0;
}

std::vector<DnsMessage::Record> DnsMessage::answers() const {
    size_t at = HEADER_BYTES;
    // A false question_count cannot keep this going, since it stops once the position leaves the
    // message.
    for (int i = 0; i < question_count && at < bytes.size(); ++i)
        at = after_name(at) + KIND_AND_CLASS;

    std::vector<Record> records;
    while (records.size() < answer_count) {
        Record record{.name_at = at};
        if (!comparable_name(at))
            break;
        // Kind, class, lifetime and length take 10 bytes, and what is left behind them starts with
        // the record's data.
        const auto data = NetBytes::unpack(NetBytes::clip(bytes, after_name(at)), layout(record));
        if (!data || data->size() < record.length)
            break;
        // The rest reaches to the end of the message, so its size gives its place: in 60 bytes, a
        // name pointer at 29 and the 10 bytes after it leave 19, and the data is at 41.
        record.data_at = bytes.size() - data->size();
        // The class is not looked at here; address_asked_for() does that.
        if (record.kind == ADDRESS_RECORD && record.length == sizeof(IpAddress))
            record.address = NetBytes::u32(*data, 0);
        at = record.data_at + record.length;
        records.push_back(record);
    }
    return records;
}

// Compares the question byte by byte, so a name that the other message shortens with a pointer
// does not match. Length bytes up to 63 lie below 'A' and are not changed by the folding. Both
// ends are checked before the views are cut. The identifier is left to the caller.
bool DnsMessage::asks_as(const DnsMessage& query) const {
    const size_t end = query.after_name(HEADER_BYTES) + KIND_AND_CLASS;
    const auto lower = [](uint8_t byte) { return Text::is_upper(byte) ? byte | 0x20 : byte; };
    const auto same = [&](uint8_t first, uint8_t second) { return lower(first) == lower(second); };
    return question_count == 1 && query.question_count == 1 && end <= query.bytes.size() && end <= bytes.size() &&
           std::ranges::equal(bytes.subspan(HEADER_BYTES, end - HEADER_BYTES),
                              query.bytes.subspan(HEADER_BYTES, end - HEADER_BYTES), same);
}

// Takes the first address whatever its name or class, unlike address_asked_for().
std::optional<IpAddress> DnsMessage::first_address() const {
    for (const Record& record : answers())
        if (record.address)
            return record.address;
    return std::nullopt;
}

// An alias whose own name runs on past its data is no alias. Each record is followed once at most, so a name that is
// its own alias goes on to the next record of that name, and a chain that goes round in a loop ends.
std::optional<IpAddress> DnsMessage::address_asked_for() const {
    std::optional<std::string> name = comparable_name(HEADER_BYTES);
    const std::vector<Record> records = answers();
    std::vector<std::optional<std::string>> names; // of the records not yet followed
    for (const Record& record : records)
        names.push_back(record.network_class == INTERNET && (record.address || record.kind == ALIAS_RECORD)
                            ? comparable_name(record.name_at)
                            : std::nullopt);
    while (name) {
        // The name sought holds a value here, so entries that were emptied cannot match it. If www
        // is an alias of host, the first round finds the alias and the second looks for host from
        // the top of the list again.
        const auto first = std::ranges::find(names, name);
        if (first == names.end())
            return std::nullopt;
        first->reset();
        const Record& record = records[first - names.begin()];
        if (record.address)
            return record.address;
        name = after_name(record.data_at) <= record.data_at + record.length ? comparable_name(record.data_at)
                                                                            : std::nullopt;
    }
    return std::nullopt;
}
