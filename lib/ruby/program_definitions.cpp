#include "lib/ruby/program_definitions.h"

#include <algorithm>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include <ruby.h>

#include "lib/base/scope_exit.h"
#include "lib/ruby/definition_entries.h"
#include "lib/ruby/program_owner.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/system_calls.h"

namespace Tessarine {
namespace {

// A method's entry is its value, or none.
using Entry = ConstantEntry;

Entry method_entry(VALUE before) {
    return {before != 0, before ? before : Qnil, Qnil, 0, 0};
}

struct Writer {
    ProgramDefinitions* program;
    // What it had there when the next writer came, which comes back should that one end first.
    Entry left{};
};

using Kind = ProgramDefinitions::Kind;

// One definition that programs still there have changed: what it was before the first of them, and each of them in
// the order of their last changes, the last the one whose change is in force.
struct Definition {
    Entry before;
    std::vector<Writer> writers;
};

struct Name {
    uintptr_t name;
    Kind kind;
    bool operator==(const Name&) const = default;
};

struct NameHash {
    size_t operator()(const Name& name) const noexcept {
        return std::hash<uintptr_t>{}(name.name * 3 + static_cast<uintptr_t>(name.kind));
    }
};

// By the class or module that holds them, and by name there, so that each is found at once however many a program
// made. It outlives every program, those that objects kept at the exit hold among them, and the collector marks what
// it keeps; what it notes of a class that is freed goes with the class.
class Definitions {
public:
    using OfOwner = std::unordered_map<Name, Definition, NameHash>;

    static Definitions& instance() {
        static auto* const definitions = new Definitions;
        return *definitions;
    }

    Definition* find(const ProgramDefinitions::Key& key) {
        const auto owner = owners_.find(key.owner);
        if (owner == owners_.end())
            return nullptr;
        const auto found = owner->second.find({key.name, key.kind});
        return found == owner->second.end() ? nullptr : &found->second;
    }
    Definition& add(const ProgramDefinitions::Key& key, Definition definition) {
        return owners_[key.owner].insert_or_assign({key.name, key.kind}, std::move(definition)).first->second;
    }
    void drop(const ProgramDefinitions::Key& key) {
        const auto owner = owners_.find(key.owner);
        if (owner == owners_.end())
            return;
        owner->second.erase({key.name, key.kind});
        if (owner->second.empty())
            owners_.erase(owner);
    }
    void freed(uintptr_t owner) noexcept { owners_.erase(owner); }
    bool empty() const { return owners_.empty(); }

    void mark() const {
        for (const auto& [owner, definitions] : owners_)
            for (const auto& [name, definition] : definitions) {
                mark(definition.before);
                for (const Writer& writer : definition.writers)
                    mark(writer.left);
            }
    }

private:
    static void mark(const Entry& entry) {
        rb_gc_mark(entry.value);
        rb_gc_mark(entry.file);
    }

    std::unordered_map<uintptr_t, OfOwner> owners_;
};

// Each included class that programs still there put in the chain of ancestors of a class or module that they did not
// make, or asked for where it was already: the class or module whose chain holds it, the programs that asked for it
// there in the order they asked, the last of which to end takes it out, and those that asked for it from a class or
// an object whose ancestors have it through a superclass's or a module's. Those have it from there while it is there;
// once the last of the others has ended, each has one of its own, where it asked, as though the others had never
// run. It goes when the collector frees it, or the class or module whose chain holds it.
struct Inclusion {
    struct Elsewhere {
        ProgramDefinitions* program;
        uintptr_t head;
    };
    uintptr_t head;
    std::vector<ProgramDefinitions*> programs;
    // Some of them may be of classes freed since: those that the table of heads has no more.
    std::vector<Elsewhere> elsewhere;
    std::size_t elsewhere_kept = 0;
    // Every program that noted it among its inclusions, either way.
    std::vector<ProgramDefinitions*> noted;
};

class Inclusions {
public:
    // A module to include again for a program that asked for it where another's was, while the table of heads has
    // that ask still: a class freed meanwhile takes it with it.
    // Or one that it included into a module, whose classes had it through the other's: included into the module
    // again, it is in those classes again, while the program asks for it there still.
    struct Due {
        ProgramDefinitions* program;
        uintptr_t head;
        uintptr_t iclass;
        uintptr_t module;
        bool into_module = false;
    };

    static Inclusions& instance() {
        static auto* const inclusions = new Inclusions;
        return *inclusions;
    }

    Inclusion* of(uintptr_t iclass) {
        const auto found = inclusions_.find(iclass);
        return found == inclusions_.end() ? nullptr : &found->second;
    }
    Inclusion& add(uintptr_t iclass, uintptr_t head) {
        std::vector<uintptr_t>& there = in_chain_[head];
        there.reserve(there.size() + 1);
        Inclusion& inclusion = inclusions_[iclass];
        if (inclusion.head != head)
            unlist(iclass, inclusion.head);
        inclusion = {head, {}, {}, 0, {}};
        there.push_back(iclass);
        return inclusion;
    }
    void drop(uintptr_t iclass) noexcept {
        if (const auto found = inclusions_.find(iclass); found != inclusions_.end()) {
            forget_elsewhere(iclass, found->second);
            unlist(iclass, found->second.head);
            inclusions_.erase(found);
        }
    }
    // Answers whether the program asks for it there for the first time.
    bool ask_elsewhere(uintptr_t iclass, Inclusion& inclusion, ProgramDefinitions* program, uintptr_t head) {
        std::vector<Asked>& asked = heads_[head];
        if (std::ranges::find(asked, Asked{iclass, program}) != asked.end())
            return false;
        if (inclusion.elsewhere.size() >= 2 * inclusion.elsewhere_kept + 64) {
            std::erase_if(inclusion.elsewhere, [&](const Inclusion::Elsewhere& each) {
                return each.head != head && !still_asked(iclass, each);
            });
            inclusion.elsewhere_kept = inclusion.elsewhere.size();
        }
        asked.push_back({iclass, program});
        try {
            inclusion.elsewhere.push_back({program, head});
        } catch (const std::bad_alloc&) {
            asked.pop_back();
            throw;
        }
        return true;
    }
    // One program less asks for it: whether it was the last to ask where it is, so that it goes from there, and those
    // that asked elsewhere are due to have it again.
    bool leave(uintptr_t iclass, Inclusion& inclusion, const ProgramDefinitions* program) noexcept {
        forget(iclass, inclusion, program);
        if (!inclusion.programs.empty())
            return false;
        const uintptr_t module = inclusion_module(iclass);
        std::erase_if(inclusion.elsewhere, [&](const Inclusion::Elsewhere& each) {
            if (module == Qnil || !still_asked(iclass, each))
                return false;
            try {
                due_.push_back({each.program, each.head, iclass, module});
                return true;
            } catch (const std::bad_alloc&) {
                // Out of memory: that program has it no more.
                return false;
            }
        });
        if (module != Qnil)
            due_in_modules(iclass, module, program);
        drop(iclass);
        return true;
    }
    // The next that is due and still asked for, taken from those due, or none.
    std::optional<Due> next_due() noexcept {
        while (!due_.empty()) {
            const Due due = due_.back();
            due_.pop_back();
            const Inclusion::Elsewhere asked{due.program, due.head};
            if (due.into_module) {
                const Inclusion* const still = of(due.iclass);
                if (still && std::ranges::find(still->programs, due.program) != still->programs.end())
                    return due;
            } else if (still_asked(due.iclass, asked)) {
                unask(due.iclass, asked);
                return due;
            }
        }
        return std::nullopt;
    }
    // The program wants none of those due any more.
    void not_due(const ProgramDefinitions* program) noexcept {
        std::erase_if(due_, [&](const Due& due) {
            if (due.program != program)
                return false;
            if (!due.into_module)
                unask(due.iclass, {due.program, due.head});
            return true;
        });
    }
    bool any_due() const { return !due_.empty(); }
    // One program less asks for it, which leaves it where it is: those that asked for it elsewhere keep it there.
    void leave_as_it_is(uintptr_t iclass, Inclusion& inclusion, const ProgramDefinitions* program) noexcept {
        forget(iclass, inclusion, program);
        if (inclusion.programs.empty())
            for (const Inclusion::Elsewhere& each : inclusion.elsewhere)
                if (still_asked(iclass, each) &&
                    std::ranges::find(inclusion.programs, each.program) == inclusion.programs.end())
                    try {
                        inclusion.programs.push_back(each.program);
                    } catch (const std::bad_alloc&) {
                    }
        forget_elsewhere(iclass, inclusion);
        inclusion.elsewhere.clear();
        if (inclusion.programs.empty())
            drop(iclass);
    }
    void freed(uintptr_t klass) noexcept {
        if (!inclusions_.empty())
            drop(klass);
        // What was put in its chain goes with it, though an included class may outlive it, kept by the cache of a call
        // that found a method there, and its place may hold any object by the time the program ends.
        if (const auto there = in_chain_.find(klass); there != in_chain_.end()) {
            const std::vector<uintptr_t> iclasses = std::move(there->second);
            in_chain_.erase(there);
            for (const uintptr_t iclass : iclasses)
                if (const Inclusion* const inclusion = of(iclass); inclusion && inclusion->head == klass)
                    drop(iclass);
        }
        if (!heads_.empty())
            heads_.erase(klass);
    }
    void mark() const {
        for (const Due& due : due_)
            rb_gc_mark(due.module);
    }

private:
    struct Asked {
        uintptr_t iclass;
        const ProgramDefinitions* program;
        bool operator==(const Asked&) const = default;
    };

    // The programs that included the module into another module, other than where it goes, and other than the one
    // whose end takes it out, which takes those out too.
    void due_in_modules(uintptr_t going, uintptr_t module, const ProgramDefinitions* ending) noexcept {
        struct Going {
            Inclusions& all;
            uintptr_t iclass, module;
            const ProgramDefinitions* ending;
        } going_out{*this, going, module, ending};
        inclusion_copies(
            module,
            [](VALUE copy, void* data) {
                const Going& going = *static_cast<const Going*>(data);
                const Inclusion* const other = copy == going.iclass ? nullptr : going.all.of(copy);
                if (!other || !RB_TYPE_P(other->head, T_MODULE))
                    return;
                for (ProgramDefinitions* const program : other->programs)
                    if (program != going.ending)
                        try {
                            going.all.due_.push_back({program, other->head, copy, going.module, true});
                        } catch (const std::bad_alloc&) {
                            // Out of memory: its module's classes have it no more.
                        }
            },
            &going_out);
    }
    bool still_asked(uintptr_t iclass, const Inclusion::Elsewhere& each) const {
        const auto asked = heads_.find(each.head);
        return asked != heads_.end() &&
               std::ranges::find(asked->second, Asked{iclass, each.program}) != asked->second.end();
    }
    void forget(uintptr_t iclass, Inclusion& inclusion, const ProgramDefinitions* program) noexcept {
        std::erase(inclusion.programs, program);
        std::erase(inclusion.noted, program);
        std::erase_if(inclusion.elsewhere, [&](const Inclusion::Elsewhere& each) {
            if (each.program != program)
                return false;
            unask(iclass, each);
            return true;
        });
    }
    void forget_elsewhere(uintptr_t iclass, const Inclusion& inclusion) noexcept {
        for (const Inclusion::Elsewhere& each : inclusion.elsewhere)
            unask(iclass, each);
    }
    void unlist(uintptr_t iclass, uintptr_t head) noexcept {
        const auto there = in_chain_.find(head);
        if (there == in_chain_.end())
            return;
        std::erase(there->second, iclass);
        if (there->second.empty())
            in_chain_.erase(there);
    }
    void unask(uintptr_t iclass, const Inclusion::Elsewhere& each) noexcept {
        const auto asked = heads_.find(each.head);
        if (asked == heads_.end())
            return;
        std::erase(asked->second, Asked{iclass, each.program});
        if (asked->second.empty())
            heads_.erase(asked);
    }

    std::unordered_map<uintptr_t, Inclusion> inclusions_;
    // By the class or module whose chain holds them, the included classes of those.
    std::unordered_map<uintptr_t, std::vector<uintptr_t>> in_chain_;
    // By the class or module that a program asked from, what it asked for there that was elsewhere: a class freed
    // takes its own with it.
    std::unordered_map<uintptr_t, std::vector<Asked>> heads_;
    std::vector<Due> due_;
};

// Where the code is preempted, or stopped; a stop leaves what is being put back to be put back all the same.
void reach_safe_point() {
    try {
        interpret([] {
            rb_thread_check_ints();
            return Qnil;
        });
    } catch (const std::exception&) {
    }
}

ProgramDefinitions* program_of(const SystemCalls& calls) {
    return calls.serving && calls.serving_as == ProgramOwner::As::PROGRAM ? &calls.serving->definitions() : nullptr;
}

void restore(const ProgramDefinitions::Key& key, const Entry& entry) {
    switch (key.kind) {
    case Kind::METHOD: return method_entry_restore(key.owner, key.name, entry.had ? entry.value : 0);
    case Kind::CONSTANT: return constant_entry_restore(key.owner, key.name, entry);
    case Kind::CLASS_VARIABLE: return class_variable_restore(key.owner, key.name, entry.had, entry.value);
    case Kind::FROZEN: return module_frozen_restore(key.owner, entry.had);
    }
}

} // namespace

ProgramDefinitions::ProgramDefinitions() : classes_before_(classes_made_so_far()) {}

ProgramDefinitions::~ProgramDefinitions() {
    Inclusions& inclusions = Inclusions::instance();
    for (const uintptr_t iclass : inclusions_)
        if (Inclusion* const inclusion = inclusions.of(iclass))
            inclusions.leave_as_it_is(iclass, *inclusion, this);
    inclusions.not_due(this);
    Definitions& all = Definitions::instance();
    for (const Key& key : keys_) {
        Definition* definition = all.find(key);
        if (!definition)
            continue;
        std::erase_if(definition->writers, [this](const Writer& writer) { return writer.program == this; });
        if (definition->writers.empty())
            all.drop(key);
    }
}

// Both tables are made here, at boot: the collector's callbacks reach them, and one first made under a shortage could
// have its making entered again by a collection that its allocation ran.
void ProgramDefinitions::watch() {
    Inclusions::instance();
    static const rb_data_type_t TYPE{
        .wrap_struct_name = "definitions",
        .function = {.dmark =
                         [](void*) {
                             Definitions::instance().mark();
                             Inclusions::instance().mark();
                         }},
    };
    rb_gc_register_mark_object(rb_data_typed_object_wrap(0, &Definitions::instance(), &TYPE));
    definition_entries_watch(
        [](VALUE owner, ID name, VALUE before) { changing(owner, name, Kind::METHOD, &before); },
        [](VALUE owner, ID name, const void* before) { changing(owner, name, Kind::CONSTANT, before); },
        [](VALUE owner, ID name, const VALUE* before) { changing(owner, name, Kind::CLASS_VARIABLE, before); },
        [](VALUE owner) {
            Definitions::instance().freed(owner);
            Inclusions::instance().freed(owner);
        });
    module_freezes_watch([](VALUE module, int frozen) { changing(module, 0, Kind::FROZEN, &frozen); });
    inclusions_watch([](VALUE head, VALUE iclass, int found) { included(head, iclass, found); });
}

// What the system includes stays for good, wherever a program asked for it before, and so does what a program includes
// in a class or module that it made, which goes with it; so does an inclusion with no memory to note it. Where the
// module was there already, by the system's include or in a class that a program made, it stays as it is. Where it was
// there by another program's, from the same class or module, it is this one's too; from a superclass's, or a module's,
// this one asks for it there, where it is had again should the other go first.
void ProgramDefinitions::included(uintptr_t head, uintptr_t iclass, bool found) noexcept {
    ProgramDefinitions* const program = including_for_ ? including_for_
                                        : systems_own_ ? nullptr
                                                       : program_of(*running_calls);
    Inclusions& all = Inclusions::instance();
    Inclusion* inclusion = all.of(iclass);
    if (!program) {
        if (inclusion)
            all.drop(iclass);
        return;
    }
    if (found ? !inclusion : class_made_after(head, program->classes_before_))
        return;
    try {
        if (!found)
            inclusion = &all.add(iclass, head);
        const bool here = inclusion->head == head;
        if (here && std::ranges::find(inclusion->programs, program) != inclusion->programs.end())
            return;
        const bool noted = std::ranges::find(inclusion->noted, program) != inclusion->noted.end();
        std::vector<uintptr_t>& inclusions = program->inclusions_;
        if (!noted) {
            // An object that the program extends over and over is freed with its singleton class.
            if (inclusions.size() >= 2 * program->inclusions_kept_ + 64) {
                std::erase_if(inclusions, [&](uintptr_t each) {
                    const Inclusion* const still = all.of(each);
                    return !still || std::ranges::find(still->noted, program) == still->noted.end();
                });
                program->inclusions_kept_ = inclusions.size();
            }
            inclusions.reserve(inclusions.size() + 1);
            inclusion->noted.reserve(inclusion->noted.size() + 1);
        }
        if (here)
            inclusion->programs.push_back(program);
        else if (!all.ask_elsewhere(iclass, *inclusion, program, head))
            return;
        if (!noted) {
            inclusion->noted.push_back(program);
            inclusions.push_back(iclass);
        }
    } catch (const std::bad_alloc&) {
        if (inclusion && inclusion->programs.empty() && inclusion->elsewhere.empty())
            all.drop(iclass);
    }
}

// With no memory to note it, the change is the system's, and stays. A method's entry comes by its address, a class
// variable's value by its address, or none, and a freeze by the address of whether it was frozen.
void ProgramDefinitions::changing(uintptr_t owner, uintptr_t name, Kind kind, const void* before) noexcept {
    ProgramDefinitions* const program = systems_own_ ? nullptr : program_of(*running_calls);
    Definitions& all = Definitions::instance();
    if (!program && all.empty())
        return;
    if (kind == Kind::CONSTANT && constant_entry_swapped(before))
        return;
    const Key key{owner, name, kind};
    Definition* definition = all.find(key);
    if (!program || (!definition && class_made_after(owner, program->classes_before_))) {
        if (definition)
            all.drop(key);
        return;
    }
    const Entry now = [&] {
        switch (kind) {
        case Kind::METHOD: return method_entry(*static_cast<const VALUE*>(before));
        case Kind::CONSTANT: return constant_entry_copy(before);
        case Kind::FROZEN: return Entry{*static_cast<const int*>(before), Qnil, Qnil, 0, 0};
        case Kind::CLASS_VARIABLE: break;
        }
        const auto* value = static_cast<const VALUE*>(before);
        return Entry{value != nullptr, value ? *value : Qnil, Qnil, 0, 0};
    }();
    try {
        if (!definition) {
            all.add(key, {now, {{program}}});
            try {
                program->keys_.push_back(key);
            } catch (const std::bad_alloc&) {
                all.drop(key);
                throw;
            }
            return;
        }
        std::vector<Writer>& writers = definition->writers;
        if (writers.back().program == program)
            return;
        // A program among the writers has noted it already; one that is not may have noted it for a definition that
        // was dropped since, whose key then comes twice, and the second finds nothing.
        if (std::ranges::find(writers, program, &Writer::program) == writers.end())
            program->keys_.push_back(key);
        writers.back().left = now;
        std::erase_if(writers, [program](const Writer& writer) { return writer.program == program; });
        writers.push_back({program});
    } catch (const std::bad_alloc&) {
        if (definition)
            all.drop(key);
    }
}

// Each between two safe points, where the code is preempted or stopped: a stop comes before one, which is taken out
// all the same. Where it goes from a chain, the programs that asked for it elsewhere have their own there at once, each
// between safe points too.
void ProgramDefinitions::undo_inclusions() {
    Inclusions& all = Inclusions::instance();
    all.not_due(this);
    while (!inclusions_.empty() || all.any_due()) {
        reach_safe_point();
        try {
            if (std::optional<Inclusions::Due> due = all.next_due()) {
                Inclusions::Due& again = *due;
                const ScopeExit done([] { including_for_ = nullptr; });
                including_for_ = again.program;
                interpret([&] {
                    inclusion_again(again.head, again.module);
                    return Qnil;
                });
                RB_GC_GUARD(again.module);
                continue;
            }
            if (inclusions_.empty())
                continue;
            const uintptr_t iclass = inclusions_.back();
            inclusions_.pop_back();
            interpret([&] {
                if (Inclusion* const inclusion = all.of(iclass)) {
                    const uintptr_t head = inclusion->head;
                    if (all.leave(iclass, *inclusion, this))
                        inclusion_undo(head, iclass);
                }
                return Qnil;
            });
        } catch (const std::exception&) {
            // Out of memory, or a class frozen since: the rest is taken out all the same.
        }
    }
    inclusions_kept_ = 0;
}

void ProgramDefinitions::undo() {
    undo_inclusions();
    Definitions& all = Definitions::instance();
    // Between two of them the code is at a safe point, where it is preempted, or stopped, or killed: each is put back
    // whole, or not yet.
    constexpr size_t BETWEEN_SAFE_POINTS = 64;
    size_t since_safe_point = 0;
    while (!keys_.empty()) {
        if (++since_safe_point % BETWEEN_SAFE_POINTS == 0)
            reach_safe_point();
        const Key key = keys_.back();
        keys_.pop_back();
        Definition* definition = all.find(key);
        if (!definition)
            continue;
        std::vector<Writer>& writers = definition->writers;
        const auto mine = std::ranges::find(writers, this, &Writer::program);
        if (mine == writers.end())
            continue;
        const bool in_force = mine + 1 == writers.end();
        // Held on this stack, which the collector sees, while it is put back.
        Entry back = mine == writers.begin() ? definition->before : (mine - 1)->left;
        writers.erase(mine);
        if (writers.empty())
            all.drop(key);
        if (in_force)
            try {
                interpret([&] {
                    restore(key, back);
                    return Qnil;
                });
            } catch (const std::exception&) {
                // Out of memory: the rest is put back all the same.
            }
        RB_GC_GUARD(back.value);
        RB_GC_GUARD(back.file);
    }
}

} // namespace Tessarine
