#pragma once

// C++ objects inside Ruby objects.

#include <memory>
#include <type_traits>
#include <typeinfo>

#include "lib/ruby/held_memory.h"
#include "lib/ruby/value.h"

namespace Tessarine {

// Whether the Ruby object keeps the C++ object alive.
enum class Hold { STRONG, WEAK };

namespace Native {

// What is known of a bound class.
struct ClassInfo {
    const std::type_info& type;
    Raw ruby_class = RAW_NIL;
    const ClassInfo* base = nullptr;
    void* (*to_base)(void*) = nullptr;
    // The memory behind an object that Ruby owns, so that the collector feels it.
    size_t (*weigh)(const void*) = nullptr;
};

template <typename T>
inline ClassInfo class_info{typeid(T)};

void define_class(ClassInfo& info, const char* name);
const ClassInfo* find_class(const std::type_info& type);

Raw wrap(std::shared_ptr<void> object, const ClassInfo& info, Hold hold);
// The program has ended: the objects that its Ruby objects held go now, as a process's memory goes at its exit, and
// those Ruby objects, which only its code reached, find them gone.
void let_go_for(HeldMemory::Number program) noexcept;
// The object inside, as the wanted class. One that Ruby only watches is kept alive through `pin` until unpin().
void* unwrap(Raw raw, const ClassInfo& wanted, Raw& pin);
// A Ruby object that keeps `object` alive until unpin(), which Ruby code never sees.
Raw pin(std::shared_ptr<void> object);
void unpin(Raw pin);
std::shared_ptr<void> pinned(Raw pin);
std::shared_ptr<void> owner_of(Raw raw);

// As its own class if that one is bound, else as the class that it is known by. Null becomes nil.
template <typename T>
Raw wrap(const std::shared_ptr<T>& object, Hold hold) {
    if (!object)
        return RAW_NIL;
    if constexpr (std::is_polymorphic_v<T>) {
        T& whole = *object;
        if (const ClassInfo* exact = find_class(typeid(whole)))
            return wrap({object, dynamic_cast<void*>(&whole)}, *exact, hold);
    }
    return wrap(object, class_info<T>, hold);
}

// The object inside an argument, which stays alive for as long as the call lasts. The pin is a Ruby object on the
// call's stack, so that a task killed in the middle of the call, whose stack is dropped and never unwound, lets go of
// the object once the collector takes the stack.
template <typename T>
class Pinned {
public:
    explicit Pinned(Raw raw) : raw_(raw), object_(static_cast<T*>(unwrap(raw, class_info<T>, pin_))) {}
    Pinned(const Pinned&) = delete;
    // Most objects need no pin, and their calls go without this one.
    ~Pinned() {
        if (pin_ != RAW_NIL)
            unpin(pin_);
    }

    operator T&() const { return *object_; }
    T* operator->() const { return object_; }
    std::shared_ptr<T> share() const { return {owner_of(raw_), object_}; }
    // The argument itself, which the caller's stack in Ruby keeps alive: a call may answer it.
    Raw raw() const { return raw_; }

private:
    Raw raw_;
    Raw pin_ = RAW_NIL;
    T* object_;
};

// What a call that waits makes for itself and holds through the wait. A task killed in the middle of the wait is never
// unwound, so a std::shared_ptr in its frame would own the object for good: the owner is a pin on the call's stack
// instead, which the collector frees once it takes the stack. A call that ends lets go at once.
template <typename T>
class Kept {
public:
    explicit Kept(std::shared_ptr<T> object) : object_(object.get()), pin_(pin(std::move(object))) {}
    Kept(const Kept&) = delete;
    ~Kept() { unpin(pin_); }

    T& operator*() const { return *object_; }
    T* operator->() const { return object_; }
    // For whoever keeps it beyond the call, such as the network that steps it.
    std::shared_ptr<T> share() const { return {pinned(pin_), object_}; }

private:
    T* object_;
    Raw pin_;
};

} // namespace Native
} // namespace Tessarine
