#include "lib/ruby/object.h"

#include <array>
#include <new>
#include <utility>
#include <vector>

#include "lib/ruby/protect.h"

extern "C" unsigned char rb_gc_owner(void);

namespace Tessarine::Native {
namespace {

// What a Ruby object of a bound class holds.
struct Box {
    const ClassInfo& info;
    void* address;
    std::shared_ptr<void> strong;
    std::weak_ptr<void> weak;
    ssize_t weight;
    // The program that it holds its object for, by number, or none; and its place among that program's boxes.
    HeldMemory::Number holder = 0;
    size_t place = 0;
};

// The boxes that hold objects of some weight for each program, by its number, so that its end lets go of those objects
// at once, a canvas's pixels say, rather than when a later collection takes the boxes. The programs past the last
// number share one, and keep theirs until then.
std::array<std::vector<Box*>, HeldMemory::CROWD> held_for;

void note_holder(Box* box) {
    const HeldMemory::Number holder = rb_gc_owner();
    if (!box->strong || box->weight <= 0 || !holder || holder >= HeldMemory::CROWD)
        return;
    try {
        held_for[holder].push_back(box);
    } catch (const std::bad_alloc&) {
        return;
    }
    box->holder = holder;
    box->place = held_for[holder].size() - 1;
}

void forget_holder(const Box& box) {
    if (!box.holder)
        return;
    std::vector<Box*>& boxes = held_for[box.holder];
    boxes[box.place] = boxes.back();
    boxes[box.place]->place = box.place;
    boxes.pop_back();
}

void free_box(void* data) {
    const std::unique_ptr<Box> box(static_cast<Box*>(data));
    forget_holder(*box);
    rb_gc_adjust_memory_usage(-box->weight);
}

const rb_data_type_t BOX{
    .wrap_struct_name = "system object",
    .function = {.dfree = free_box},
    .flags = RUBY_TYPED_FREE_IMMEDIATELY | RUBY_TYPED_WB_PROTECTED,
};

using Pin = std::shared_ptr<void>;

void free_pin(void* data) {
    static_cast<Pin*>(data)->~Pin();
    ruby_xfree(data);
}

// Holds an object that Ruby only watches through a call. It is never handed to Ruby code.
const rb_data_type_t PIN{
    .wrap_struct_name = "pin of a system object",
    .function = {.dfree = free_pin},
    .flags = RUBY_TYPED_FREE_IMMEDIATELY,
};

std::vector<const ClassInfo*> bound_classes;

const Box* box_of(VALUE object) {
    const bool is_box = RB_TYPE_P(object, RUBY_T_DATA) && RTYPEDDATA_P(object) && RTYPEDDATA_TYPE(object) == &BOX;
    return is_box ? static_cast<Box*>(RTYPEDDATA_DATA(object)) : nullptr;
}

// Each crossing makes a new Ruby object, so two are equal when they stand for the same C++ object.
VALUE same_object(VALUE self, VALUE other) {
    const Box *mine = box_of(self), *theirs = box_of(other);
    const bool same = mine && theirs && mine->address == theirs->address && !mine->weak.owner_before(theirs->weak) &&
                      !theirs->weak.owner_before(mine->weak);
    return same ? Qtrue : Qfalse;
}

VALUE object_hash(VALUE self) {
    const Box* box = box_of(self);
    return RB_LONG2FIX(reinterpret_cast<long>(box ? box->address : nullptr));
}

[[noreturn]] void refuse(Raw raw, const ClassInfo& wanted) {
    throw TypeError("wrong argument type {} (expected {})", NIL_P(raw) ? "nil" : rb_obj_classname(raw),
                    NIL_P(wanted.ruby_class) ? "a class that Ruby does not know" : rb_class2name(wanted.ruby_class));
}

} // namespace

void define_class(ClassInfo& info, const char* name) {
    info.ruby_class = protect([&] {
        const VALUE defined = rb_define_class(name, info.base ? info.base->ruby_class : rb_cObject);
        rb_undef_alloc_func(defined);
        rb_define_method(defined, "==", same_object, 1);
        rb_define_method(defined, "eql?", same_object, 1);
        rb_define_method(defined, "hash", object_hash, 0);
        return defined;
    });
    if (!find_class(info.type))
        bound_classes.push_back(&info);
}

const ClassInfo* find_class(const std::type_info& type) {
    for (const ClassInfo* info : bound_classes)
        if (info->type == type)
            return info;
    return nullptr;
}

Raw wrap(std::shared_ptr<void> object, const ClassInfo& info, Hold hold) {
    if (NIL_P(info.ruby_class))
        throw TypeError("{} has no class in Ruby", info.type.name());
    const bool owned = hold == Hold::STRONG;
    const auto weight = static_cast<ssize_t>(owned && info.weigh ? info.weigh(object.get()) : 0);
    const VALUE wrapper = protect([&] {
        const VALUE empty = rb_data_typed_object_wrap(info.ruby_class, nullptr, &BOX);
        rb_gc_adjust_memory_usage(weight);
        return empty;
    });
    Box* const box = new Box{info, object.get(), owned ? object : nullptr, object, weight};
    RTYPEDDATA_DATA(wrapper) = box;
    note_holder(box);
    return wrapper;
}

void let_go_for(HeldMemory::Number program) noexcept {
    if (!program || program >= HeldMemory::CROWD)
        return;
    std::vector<Box*> boxes;
    boxes.swap(held_for[program]);
    for (Box* box : boxes) {
        box->holder = 0;
        rb_gc_adjust_memory_usage(-std::exchange(box->weight, 0));
        box->strong.reset();
    }
}

namespace {

// What unwrap() leaves to be done: an object that Ruby only watches, or one of a class derived from the one wanted.
[[gnu::noinline]] void* unwrap_further(const Box* box, Raw raw, const ClassInfo& wanted, Raw& pin) {
    if (!box)
        refuse(raw, wanted);
    if (!box->strong) {
        auto alive = box->weak.lock();
        if (!alive)
            throw Error("RuntimeError", fmt::format("this {} is gone", rb_obj_classname(raw)));
        pin = Native::pin(std::move(alive));
    }

    void* address = box->address;
    for (const ClassInfo* info = &box->info; info != &wanted; info = info->base) {
        if (!info->base)
            refuse(raw, wanted);
        address = info->to_base(address);
    }
    return address;
}

} // namespace

// Most arguments are owned by Ruby and of the very class wanted, and are found at once, in a call that keeps so few
// registers that it saves none.
void* unwrap(Raw raw, const ClassInfo& wanted, Raw& pin) {
    const Box* box = box_of(raw);
    if (box && box->strong && &box->info == &wanted) [[likely]]
        return box->address;
    return unwrap_further(box, raw, wanted, pin);
}

Raw pin(std::shared_ptr<void> object) {
    const Raw pin = protect([] { return rb_data_typed_object_zalloc(0, sizeof(Pin), &PIN); });
    new (RTYPEDDATA_DATA(pin)) Pin(std::move(object));
    return pin;
}

std::shared_ptr<void> pinned(Raw pin) {
    const std::shared_ptr<void> object = *static_cast<Pin*>(RTYPEDDATA_DATA(pin));
    RB_GC_GUARD(pin);
    return object;
}

// A call that ends lets go at once. The collector frees the pin itself, and that of a killed task's call.
void unpin(Raw pin) {
    if (pin != RAW_NIL)
        static_cast<Pin*>(RTYPEDDATA_DATA(pin))->reset();
    RB_GC_GUARD(pin);
}

std::shared_ptr<void> owner_of(Raw raw) {
    return box_of(raw)->weak.lock();
}

} // namespace Tessarine::Native
