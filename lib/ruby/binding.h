#pragma once

// Gives Ruby the system's classes, one line a method:
//
//     Tessarine::Module("Clock").def<&Clock::now>("now");
//     Tessarine::Class<Task>("Task")
//         .def<&Task::name>("name")
//         .def("inspect", [](const Task& task) { return fmt::format("#<Task {}>", task.pid()); });
//
// A method is a function, a member function or a lambda without captures. Its arguments are counted, checked and
// converted from its signature (convert.h), and an Error that it throws is raised in Ruby.

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <tuple>

#include "lib/ruby/convert.h"
#include "lib/ruby/tessarine.h"

namespace Tessarine {

// As a method's last parameter, the keyword arguments of the call.
class Keywords {
public:
    explicit Keywords(Raw hash) : hash_(hash) {}

    // Raises ArgumentError for any keyword but these.
    void allow(std::initializer_list<const char*> names) const;

    template <typename T>
    T get(const char* name, T otherwise) const {
        const Raw raw = find(name);
        return raw == RAW_NIL ? otherwise : Convert<T>::from_ruby(raw);
    }

private:
    Raw find(const char* name) const;

    Raw hash_;
};

template <>
struct Convert<Keywords> {
    static Raw coerce(Raw raw) { return raw; }
    static Keywords from_ruby(Raw raw) { return Keywords(raw); }
};

namespace Native {

using Method = Raw (*)(int count, const Raw* arguments, Raw self);

Raw define_module(const char* name);
void define_method(Raw owner, const char* name, Method method);
void define_singleton_method(Raw owner, const char* name, Method method);
void define_constant(Raw owner, const char* name, Raw value);

bool keywords_given();
[[noreturn]] void refuse_count(int given, int least, int most);
[[noreturn]] void refuse_for_want_of_memory();

// The end of a bound method: see Tessarine::SystemCalls. Without a failure, it answers whether Interrupt has been kept
// to be raised; a failure is kept.
bool stopped_on_return() noexcept;
void end_call_failing(const std::exception& failure) noexcept;

// The two halves of turning a C++ exception into a Ruby one. Between them the C++ runtime finishes with its
// exception, so that the longjmp crosses nothing.
void keep_failure(const std::exception& failure) noexcept;
[[noreturn]] void raise_kept_failure();

template <typename Result, typename... Parameters>
struct Signature {};

// A member function's object counts as its first parameter; a lambda's does not.
template <typename R, typename... P>
Signature<R, P...> signature_of(R (*)(P...));
template <typename R, typename C, typename... P>
Signature<R, C&, P...> signature_of(R (C::*)(P...));
template <typename R, typename C, typename... P>
Signature<R, C&, P...> signature_of(R (C::*)(P...) const);
template <typename R, typename C>
requires std::is_object_v<R> Signature<R, C&> signature_of(R C::*);
// Qualified, so that no argument's namespace brings this template back in for the pointer that the lambda becomes.
template <typename Lambda>
requires std::is_class_v<Lambda>
auto signature_of(Lambda lambda) -> decltype(Native::signature_of(+lambda));

template <typename T>
constexpr bool IS_OPTIONAL = false;
template <typename T>
constexpr bool IS_OPTIONAL<std::optional<T>> = true;

// Whether Ruby's `self` is the method's first parameter.
enum class Self { PASSED, IGNORED };

template <auto CALLEE, Self SELF, typename = decltype(signature_of(CALLEE))>
class Thunk;

// The function that Ruby calls for one bound method.
template <auto CALLEE, Self SELF, typename Result, typename... Parameters>
class Thunk<CALLEE, SELF, Signature<Result, Parameters...>> {
public:
    static Raw enter(int count, const Raw* arguments, Raw self) {
        if (!running_calls->begin_call())
            refuse_for_want_of_memory();
        // An ensure clause that an abort runs on its way out may call the system, and goes on after.
        const Stops::Exit under_way = running_calls->stops.exit();
        try {
            const Raw result = invoke(coerced(gather(count, arguments, self), std::index_sequence_for<Parameters...>()),
                                      std::index_sequence_for<Parameters...>());
            // The task may have changed meanwhile, by a preemption and back. An abort or a giving up that came during
            // the call goes on, even where the system's code let it go.
            const bool deeper = running_calls->end_call() > 0;
            const Stops::Exit exit = running_calls->stops.exit();
            if (running_calls->stops.calm() ||
                ((exit == Stops::Exit::NONE || (exit == Stops::Exit::ABORT && under_way == Stops::Exit::ABORT)) &&
                 (deeper || !stopped_on_return())))
                return result;
        } catch (const std::exception& failure) {
            end_call_failing(failure);
        }
        raise_kept_failure();
    }

private:
    using Raws = std::array<Raw, sizeof...(Parameters)>;

    static constexpr int FIRST = SELF == Self::PASSED ? 1 : 0;
    static constexpr bool KEYWORDS = (std::is_same_v<std::decay_t<Parameters>, Keywords> || ...);
    static constexpr int MOST = sizeof...(Parameters) - FIRST - KEYWORDS;
    static constexpr int LEAST = MOST - (IS_OPTIONAL<std::decay_t<Parameters>> + ... + 0);

    // One value for each parameter; what was left out is nil.
    static Raws gather(int count, const Raw* arguments, [[maybe_unused]] Raw self) {
        Raws raws;
        if constexpr (FIRST)
            raws.front() = self;
        if constexpr (KEYWORDS)
            raws.back() = count > 0 && keywords_given() ? arguments[--count] : RAW_NIL;
        if (count < LEAST || count > MOST)
            refuse_count(count, LEAST, MOST);
        for (int i = 0; i < MOST; ++i)
            raws[FIRST + i] = i < count ? arguments[i] : RAW_NIL;
        return raws;
    }

    // Each argument is coerced before the first is converted: see convert.h.
    template <size_t... I>
    static Raws coerced(Raws raws, std::index_sequence<I...>) {
        ((raws[I] = Convert<std::decay_t<Parameters>>::coerce(raws[I])), ...);
        return raws;
    }

    template <size_t... I>
    static Raw invoke([[maybe_unused]] const Raws& raws, std::index_sequence<I...>) {
        const auto callee = [](Parameters... values) -> Result {
            return std::invoke(CALLEE, std::forward<Parameters>(values)...);
        };
        if constexpr (std::is_void_v<Result>) {
            callee(Convert<std::decay_t<Parameters>>::from_ruby(raws[I])...);
            return RAW_NIL;
        } else {
            return Convert<std::decay_t<Result>>::to_ruby(
                callee(Convert<std::decay_t<Parameters>>::from_ruby(raws[I])...));
        }
    }
};

} // namespace Native

// A Ruby module that stands for a namespace.
class Module {
public:
    explicit Module(const char* name) : module_(Native::define_module(name)) {}

    template <auto CALLEE>
    Module& def(const char* name) {
        Native::define_singleton_method(module_, name, Native::Thunk<CALLEE, Native::Self::IGNORED>::enter);
        return *this;
    }

    template <typename Lambda>
    Module& def(const char* name, Lambda) {
        return def<Lambda{}>(name);
    }

    template <typename T>
    Module& constant(const char* name, const T& value) {
        Native::define_constant(module_, name, Convert<T>::to_ruby(value));
        return *this;
    }

private:
    Raw module_;
};

// A Ruby class that stands for a C++ class. The base class must have been bound before.
template <typename T, typename Base = void>
class Class {
public:
    explicit Class(const char* name) {
        if constexpr (!std::is_void_v<Base>) {
            info_.base = &Native::class_info<Base>;
            info_.to_base = [](void* object) -> void* { return static_cast<Base*>(static_cast<T*>(object)); };
        }
        Native::define_class(info_, name);
    }

    // An instance method: the object is the callee's first parameter.
    template <auto CALLEE>
    Class& def(const char* name) {
        Native::define_method(info_.ruby_class, name, Native::Thunk<CALLEE, Native::Self::PASSED>::enter);
        return *this;
    }

    template <typename Lambda>
    Class& def(const char* name, Lambda) {
        return def<Lambda{}>(name);
    }

    // A class method, such as "new".
    template <typename Lambda>
    Class& def_self(const char* name, Lambda) {
        Native::define_singleton_method(info_.ruby_class, name, Native::Thunk<Lambda{}, Native::Self::IGNORED>::enter);
        return *this;
    }

    template <typename Constant>
    Class& constant(const char* name, const Constant& value) {
        Native::define_constant(info_.ruby_class, name, Convert<Constant>::to_ruby(value));
        return *this;
    }

    // Tells the collector how many bytes lie behind an object.
    template <typename Lambda>
    Class& weigh(Lambda) {
        info_.weigh = [](const void* object) -> size_t { return Lambda{}(*static_cast<const T*>(object)); };
        return *this;
    }

private:
    Native::ClassInfo& info_ = Native::class_info<T>;
};

} // namespace Tessarine
