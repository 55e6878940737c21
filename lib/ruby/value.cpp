#include "lib/ruby/value.h"

#include <utility>
#include <vector>

#include "lib/ruby/protect.h"
#include "lib/ruby/tessarine.h"

namespace Tessarine {
namespace {

static_assert(RAW_FALSE == RUBY_Qfalse && RAW_NIL == RUBY_Qnil && RAW_TRUE == RUBY_Qtrue);

// The values that handles keep alive. It is a table and not a list threaded through the handles, since a killed
// program's stack is dropped with the handles still on it. A free slot holds the next free one as a Ruby integer.
class HandleTable {
public:
    // Never destroyed: handles in other static objects outlive any order of destruction.
    static HandleTable& instance() {
        static HandleTable& table = *new HandleTable;
        return table;
    }

    int hold(VALUE value) {
        if (first_free_ == NONE) {
            slots_.push_back(value);
            return static_cast<int>(slots_.size()) - 1;
        }
        const int slot = first_free_;
        first_free_ = static_cast<int>(RB_FIX2LONG(std::exchange(slots_[slot], value)));
        return slot;
    }

    void release(int slot) { slots_[slot] = RB_INT2FIX(std::exchange(first_free_, slot)); }

    void mark() const {
        for (const VALUE value : slots_)
            rb_gc_mark(value);
    }

private:
    static constexpr int NONE = -1;

    std::vector<VALUE> slots_;
    int first_free_ = NONE;
};

} // namespace

void register_handles() {
    static const rb_data_type_t TYPE{
        .wrap_struct_name = "handles",
        .function = {.dmark = [](void* table) { static_cast<HandleTable*>(table)->mark(); }},
    };
    rb_gc_register_mark_object(rb_data_typed_object_wrap(0, &HandleTable::instance(), &TYPE));
}

Value::Value(Raw raw) : raw_(raw), slot_(RB_SPECIAL_CONST_P(raw) ? NO_SLOT : HandleTable::instance().hold(raw)) {}

Value::Value(Value&& other) noexcept
    : raw_(std::exchange(other.raw_, RAW_NIL)), slot_(std::exchange(other.slot_, NO_SLOT)) {}

Value& Value::operator=(Value other) noexcept {
    std::swap(raw_, other.raw_);
    std::swap(slot_, other.slot_);
    return *this;
}

Value::~Value() {
    if (slot_ != NO_SLOT)
        HandleTable::instance().release(slot_);
}

std::string Value::inspect() const {
    return copy_string(interpret([&] { return rb_inspect(raw_); }));
}

std::string Value::to_s() const {
    return copy_string(interpret([&] { return rb_obj_as_string(raw_); }));
}

} // namespace Tessarine
