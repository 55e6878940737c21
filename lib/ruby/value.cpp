#include "lib/ruby/value.h"

#include <utility>
#include <vector>

#include "lib/ruby/boot_inspect.h"
#include "lib/ruby/machine_stack.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/tessarine.h"

namespace Tessarine {
namespace {

static_assert(RAW_FALSE == RUBY_Qfalse && RAW_NIL == RUBY_Qnil && RAW_TRUE == RUBY_Qtrue);

// The values that handles off the stacks keep alive. A free slot holds the next free one as a Ruby integer.
class HandleTable {
public:
    // Never destroyed: handles in other static objects outlive any order of destruction.
    static HandleTable& instance() {
        static HandleTable& table = *new HandleTable;
        return table;
    }

    int hold(VALUE value) {
        int slot = first_free_;
        if (slot == NONE) {
            slots_.push_back(value);
            slot = static_cast<int>(slots_.size()) - 1;
        } else {
            first_free_ = static_cast<int>(RB_FIX2LONG(std::exchange(slots_[slot], value)));
        }
        ++held_;
        return slot;
    }

    void replace(int slot, VALUE value) { slots_[slot] = value; }

    void release(int slot) {
        slots_[slot] = RB_INT2FIX(std::exchange(first_free_, slot));
        --held_;
    }

    size_t held() const { return held_; }

    void mark() const {
        for (const VALUE value : slots_)
            rb_gc_mark(value);
    }

private:
    static constexpr int NONE = -1;

    std::vector<VALUE> slots_;
    int first_free_ = NONE;
    size_t held_ = 0;
};

} // namespace

void register_handles() {
    static const rb_data_type_t TYPE{
        .wrap_struct_name = "handles",
        .function = {.dmark = [](void* table) { static_cast<HandleTable*>(table)->mark(); }},
    };
    rb_gc_register_mark_object(rb_data_typed_object_wrap(0, &HandleTable::instance(), &TYPE));
}

size_t held_handles() {
    return HandleTable::instance().held();
}

int Value::slot_for(Raw raw) const {
    return RB_SPECIAL_CONST_P(raw) || machine_stack_holds(this) ? NO_SLOT : HandleTable::instance().hold(raw);
}

Value::Value(Raw raw) : raw_(raw), slot_(slot_for(raw)) {}

// From the heap to the heap the slot goes with the value.
Value::Value(Value&& other) : raw_(other.raw_) {
    if (other.slot_ != NO_SLOT && !machine_stack_holds(this))
        slot_ = std::exchange(other.slot_, NO_SLOT);
    else
        slot_ = slot_for(raw_);
    other.let_go();
}

Value& Value::operator=(const Value& other) {
    set(other.raw_);
    return *this;
}

Value& Value::operator=(Value&& other) {
    if (this == &other)
        return *this;
    if (other.slot_ != NO_SLOT && slot_ == NO_SLOT && !machine_stack_holds(this)) {
        raw_ = std::exchange(other.raw_, RAW_NIL);
        slot_ = std::exchange(other.slot_, NO_SLOT);
        return *this;
    }
    set(other.raw_);
    other.let_go();
    return *this;
}

Value::~Value() {
    if (slot_ != NO_SLOT)
        HandleTable::instance().release(slot_);
    // On a stack the value is kept by being there, so it stays there until now, whatever the compiler makes of the
    // code before.
    RB_GC_GUARD(raw_);
}

// A handle that has a slot is one off the stacks, which keeps it for whatever value it is given next.
void Value::set(Raw raw) {
    if (slot_ == NO_SLOT)
        slot_ = slot_for(raw);
    else if (RB_SPECIAL_CONST_P(raw))
        HandleTable::instance().release(std::exchange(slot_, NO_SLOT));
    else
        HandleTable::instance().replace(slot_, raw);
    raw_ = raw;
}

void Value::let_go() noexcept {
    if (slot_ != NO_SLOT)
        HandleTable::instance().release(std::exchange(slot_, NO_SLOT));
    raw_ = RAW_NIL;
}

std::string Value::inspect() const {
    return copy_string(interpret([&] { return inspect_as_at_boot(raw_); }));
}

std::string Value::to_s() const {
    return copy_string(interpret([&] { return rb_obj_as_string(raw_); }));
}

} // namespace Tessarine
