#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine {

// The methods, constants, class variables and instance variables that a program defined, redefined or removed in the
// classes and modules that it did not make, which every program shares, the visibility that it changed of their methods
// and constants, its freeze of them, and the modules that it included, prepended or extended into them: when it ends
// they are put back as they were before it, as nothing of an ended process stays, unless another program changed them
// after it, whose change stays while that one runs and goes with it. A class or module that it made is a constant of
// another's, and goes with that constant. What the system's own code defines stays for good, whoever changed it before.
class ProgramDefinitions {
public:
    ProgramDefinitions();
    ProgramDefinitions(const ProgramDefinitions&) = delete;
    // What it changed and did not put back stays as it is.
    ~ProgramDefinitions();

    // From now on every change of a method, a constant or a class variable is noted for the program whose own code
    // makes it.
    static void watch();

    // While it is set, what the running code defines is the system's, whichever program's code runs.
    static void systems_own(bool set) noexcept { systems_own_ = set; }

    // Puts back what the program changed, the last change first, in the running task, which is preempted between one
    // definition and the next. A stop leaves none of it changed: what is left is put back all the same, in time linear
    // in what there is. A task killed meanwhile leaves the rest still to do, in a later undo.
    void undo();
    // Whether some of what it changed is still to be put back.
    bool changed() const { return !keys_.empty() || !inclusions_.empty(); }

    // What is put back when the program's code has ended, however it ended, in a task of its own (see Host).
    bool undone_at_end() const { return undone_at_end_; }
    void undo_at_end() { undone_at_end_ = true; }

    // A class variable's kind serves for the instance variables of a class or module too, which share its table; a
    // freeze has no name.
    enum class Kind : uint8_t { METHOD, CONSTANT, CLASS_VARIABLE, FROZEN };
    struct Key {
        uintptr_t owner;
        uintptr_t name;
        Kind kind;
        bool operator==(const Key&) const = default;
    };

private:
    static void changing(uintptr_t owner, uintptr_t name, Kind kind, const void* before) noexcept;
    static void included(uintptr_t head, uintptr_t iclass, bool found) noexcept;
    void undo_inclusions();

    static inline bool systems_own_ = false;
    // While a module is included again for a program that asked for it where an ended one's was.
    static inline ProgramDefinitions* including_for_ = nullptr;

    // Each definition once, in the order it first changed them, though another program may have changed them since.
    std::vector<Key> keys_;
    // The included classes that it put in the ancestors of classes and modules that it did not make, or asked for
    // there, in that order; those freed since are dropped now and then.
    std::vector<uintptr_t> inclusions_;
    std::size_t inclusions_kept_ = 0;
    // Where the classes made before the program end: what it defines in a class that it made goes with that class.
    unsigned long long classes_before_;
    bool undone_at_end_ = false;
};

} // namespace Tessarine
