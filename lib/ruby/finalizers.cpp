#include "lib/ruby/finalizers.h"

#include <algorithm>
#include <map>
#include <new>
#include <string_view>
#include <vector>

#include <malloc.h>

#include "lib/ruby/finalizer_failure.h"
#include "lib/ruby/held_alarms.h"
#include "lib/ruby/held_memory.h"
#include "lib/ruby/host.h"
#include "lib/ruby/machine_stack.h"
#include "lib/ruby/originals.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/stops.h"
#include "lib/ruby/unseen.h"

extern "C" {
// Takes an object out of ObjectSpace's sight.
VALUE rb_obj_hide(VALUE object);
// The object that a Proc or Method runs on, or Qundef.
VALUE rb_callable_receiver(VALUE callable);
// Drops so many elements from the front of an Array.
VALUE rb_ary_behead(VALUE array, long count);
// A Hash's keys, in their order, as Hash#keys answers them.
VALUE rb_hash_keys(VALUE hash);
// A name that no Ruby code can spell, and that Marshal and inspect pass over.
ID rb_make_internal_id();
// Called with each copy that dup or clone makes of an object with finalizers, and its original.
extern void (*rb_finalizer_copied_hook)(VALUE copy, VALUE original);
}

namespace Tessarine {
namespace {

// Ruby runs finalizers at the end of a collection: inside the code that asked for it, or, after one that allocation
// made, where alarms wait and no code can be preempted or stopped. So what Ruby keeps for a finalizer is a stand-in
// that only queues the program's callable, and a task of its own calls it. Stand-ins are frozen, as is their class, so
// that no program gives one a method that Ruby would then run there; and they hold the callable, never the object.
// Neither they nor their class are shown by ObjectSpace, since the stand-in's `call`, which Ruby calls, would let a
// program run another's finalizer at will, and queue it again and again until no program may define one.
VALUE ruby_define_finalizer = Qnil;
VALUE stand_in_class = Qnil;
// What a stand-in holds: the program's callable, and the program that defined it, which it runs for, so that what one
// opens counts in that program's share as all else that it opens does. It keeps the program's owner, not its code: what
// the program was given ends with its code, though its finalizers wait.
struct FinalizerStandIn {
    VALUE callable;
    ProgramOwner::Kept program;
    // The id of its object, which the finalizer is called with, and its place in the program's list of those it
    // defined whose objects are alive, or -1 if it is not there. One that ran at its program's end is not run again.
    VALUE id = Qnil;
    long place = -1;
    bool ran = false;
    // When it was defined, of all the stand-ins, and whether its program's list was since put in the order of the run
    // at the program's end.
    unsigned long defined = 0;
    bool in_order = false;
};
unsigned long stand_ins_defined = 0;
// The stand-ins that are due, in one queue for each program that has any, each stand-in followed by the id of its
// object: the scheduler's FinalizerTasks owns them with their tasks. Each program's run in a task of their own, so that
// none waits for another's. A program that makes garbage faster than its finalizers run would fill the memory with
// them, so beyond its share no more are defined for it until they have run; and beyond so many for all, none for a
// program that has more than a few waiting.
VALUE due_finalizers = Qnil;
constexpr long FINALIZERS_DUE_OF_A_PROGRAM = 10'000, FINALIZERS_DUE_AT_MOST = 4 * FINALIZERS_DUE_OF_A_PROGRAM,
               FINALIZERS_DUE_AT_LEAST = 100;
// The stand-ins of what each program defined and whose objects live, one list for each that has any, which is run at
// the program's end, as a process's finalizers are at its exit. Each stand-in knows its place there, so that taking it
// out as it is queued costs nothing more for a program that defines many.
VALUE defined_finalizers = Qnil;
// What an object keeps of the stand-ins that were registered for it, so that a program that undefines its finalizers
// registers the other programs' again. A copy that dup or clone makes shares its original's, as Ruby's own.
ID registered_id = 0;
VALUE ruby_undefine_finalizer = Qnil;
// The copies of objects that programs gave finalizers, one entry for each program that has any: a stand-in of the
// program and the ids of the copies, a Hash until the program's end and then an Array. A copy's going takes its id out.
VALUE copied_finalizers = Qnil, ruby_id2ref = Qnil;

const rb_data_type_t STAND_IN = {
    "finalizer",
    {[](void* stand_in) {
         rb_gc_mark(static_cast<FinalizerStandIn*>(stand_in)->callable);
         rb_gc_mark(static_cast<FinalizerStandIn*>(stand_in)->id);
     },
     [](void* stand_in) { delete static_cast<FinalizerStandIn*>(stand_in); }, nullptr, nullptr},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

FinalizerStandIn& held_by(VALUE stand_in) {
    return *static_cast<FinalizerStandIn*>(rb_check_typeddata(stand_in, &STAND_IN));
}

VALUE callable_of(VALUE stand_in) {
    return held_by(stand_in).callable;
}

const ProgramOwner* program_of(VALUE stand_in) {
    return held_by(stand_in).program.get();
}

const ProgramOwner* running_program() {
    return host ? host->running_program().get() : nullptr;
}

// Each queue, and each list, holds at least one stand-in. Answers the place of the program's among them, or the count
// of them.
long place_of(const ProgramOwner* program, VALUE lists = due_finalizers) {
    long place = 0;
    while (place < RARRAY_LEN(lists) && program_of(RARRAY_AREF(RARRAY_AREF(lists, place), 0)) != program)
        ++place;
    return place;
}

VALUE queue_of(const ProgramOwner* program) {
    return rb_ary_entry(due_finalizers, place_of(program));
}

// The stand-in is listed among those its program defined.
void list_defined(VALUE stand_in) {
    FinalizerStandIn& held = held_by(stand_in);
    VALUE list = rb_ary_entry(defined_finalizers, place_of(held.program.get(), defined_finalizers));
    if (NIL_P(list))
        rb_ary_push(defined_finalizers, list = rb_obj_hide(rb_ary_new()));
    rb_ary_push(list, stand_in);
    held.place = RARRAY_LEN(list) - 1;
    held.defined = ++stand_ins_defined;
}

// Ruby runs a process's finalizers at its exit object by object, the object that was given its first last, and each
// object's in the order they were defined. The list is put in the reverse of that order, so that the run takes from
// its end; one defined after, by a finalizer that runs then, puts it in order again.
void put_in_order_of_the_end(VALUE list) {
    std::vector<VALUE> stand_ins(RARRAY_CONST_PTR(list), RARRAY_CONST_PTR(list) + RARRAY_LEN(list));
    std::map<unsigned long long, unsigned long> first_of_its_object;
    for (const VALUE stand_in : stand_ins) {
        const FinalizerStandIn& held = held_by(stand_in);
        auto [first, made] = first_of_its_object.try_emplace(NUM2ULL(held.id), held.defined);
        first->second = std::min(first->second, held.defined);
    }
    const auto key = [&](VALUE stand_in) {
        const FinalizerStandIn& held = held_by(stand_in);
        return std::pair{first_of_its_object[NUM2ULL(held.id)], ~held.defined};
    };
    std::ranges::sort(stand_ins, {}, key);
    for (long place = 0; place < static_cast<long>(stand_ins.size()); ++place) {
        FinalizerStandIn& held = held_by(stand_ins[place]);
        held.place = place;
        held.in_order = true;
        RARRAY_ASET(list, place, stand_ins[place]);
    }
}

// Takes the stand-in out of its program's list, if it is there, the last taking its place, or, once the list is in the
// order of the run at the program's end, those after it moving up. It allocates nothing, for a collection's end. A
// program that had its run has no list.
void unlist_defined(VALUE stand_in) {
    FinalizerStandIn& held = held_by(stand_in);
    if (held.place < 0 || !held.program || held.program->finalized())
        return;
    const long lists = place_of(held.program.get(), defined_finalizers);
    const VALUE list = RARRAY_AREF(defined_finalizers, lists);
    if (held.in_order) {
        for (long after = held.place + 1; after < RARRAY_LEN(list); ++after)
            --held_by(RARRAY_AREF(list, after)).place;
        rb_ary_delete_at(list, held.place);
    } else {
        const VALUE last = RARRAY_AREF(list, RARRAY_LEN(list) - 1);
        held_by(last).place = held.place;
        RARRAY_ASET(list, held.place, last);
        rb_ary_delete_at(list, RARRAY_LEN(list) - 1);
    }
    held.place = -1;
    if (RARRAY_LEN(list) == 0)
        rb_ary_delete_at(defined_finalizers, lists);
}

// Ruby runs a process's finalizers at its exit for the copies of its objects too, so each copy is noted for the end of
// each program that gave its original a finalizer and whose code runs.
void note_copy(VALUE copy, VALUE original) {
    const VALUE registered = host ? rb_attr_get(original, registered_id) : Qnil;
    if (NIL_P(registered))
        return;
    const VALUE id = rb_obj_id(copy);
    for (long each = 0; each < RARRAY_LEN(registered); ++each) {
        const VALUE stand_in = RARRAY_AREF(registered, each);
        const ProgramOwner* const program = program_of(stand_in);
        if (!program || program->ended())
            continue;
        VALUE entry = rb_ary_entry(copied_finalizers, place_of(program, copied_finalizers));
        if (NIL_P(entry))
            rb_ary_push(copied_finalizers, entry = rb_obj_hide(rb_assoc_new(stand_in, rb_obj_hide(rb_hash_new()))));
        rb_hash_aset(RARRAY_AREF(entry, 1), id, Qtrue);
    }
}

// A copy that has gone had its finalizers queued. It allocates nothing, for a collection's end.
void forget_copy(const ProgramOwner* program, VALUE id) {
    const VALUE entry = rb_ary_entry(copied_finalizers, place_of(program, copied_finalizers));
    if (!NIL_P(entry) && RB_TYPE_P(RARRAY_AREF(entry, 1), T_HASH))
        rb_hash_delete(RARRAY_AREF(entry, 1), id);
}

long due_of(const ProgramOwner* program) {
    const VALUE queue = queue_of(program);
    return NIL_P(queue) ? 0 : RARRAY_LEN(queue) / 2;
}

long due_of_all() {
    long due = 0;
    for (long each = 0; each < RARRAY_LEN(due_finalizers); ++each)
        due += RARRAY_LEN(RARRAY_AREF(due_finalizers, each)) / 2;
    return due;
}

// A Proc or a Method is called as the interpreter calls it, whatever a program made of Proc#call or respond_to?; any
// other callable as it defines `call`.
VALUE call_finalizer(VALUE callable, VALUE id) {
    if (rb_obj_is_proc(callable))
        return rb_proc_call_kw(callable, rb_ary_new_from_values(1, &id), RB_NO_KEYWORDS);
    if (rb_obj_is_method(callable))
        return rb_method_call(1, &id, callable);
    return rb_funcallv(callable, rb_intern("call"), 1, &id);
}

// Whether the stop is a Ctrl+C typed for the program, which its Terminal tells as it tells the stop of its code. Read
// from the exception itself, since no method of a program's runs on its way out.
bool typed_for_the_program(VALUE error) {
    const VALUE message = rb_attr_get(error, rb_intern("mesg"));
    return RB_TYPE_P(message, T_STRING) && std::string_view(RSTRING_PTR(message), RSTRING_LEN(message)) == STOPPED;
}

// Whether the Interrupt is a stop of the system's, which carries the hidden mark that no program's code can set: one
// that a finalizer raises itself is its failure, as any other exception of one is.
bool a_stop(VALUE error) {
    return rb_obj_is_kind_of(error, rb_eInterrupt) && RTEST(rb_attr_get(error, rb_intern("told")));
}

// Ruby goes on after a finalizer that raises, telling of it on the program's `$stderr` unless `$VERBOSE` is nil; the
// Terminal, and all else that shows a program's output, takes the program's end as after its finalizers', so what one
// tells at that end is the program's too. A stop comes out, for the task of the finalizers to count, as does the
// failure of one that no program defined, which the system logs; but the stop of a program's finalizer that outlived
// its time, or that a program asked for, is told to the program first, as a failure of its finalizer.
void run_telling_failure(VALUE callable, VALUE id, const ProgramOwner* program) {
    if (!program) {
        call_finalizer(callable, id);
        return;
    }
    struct Call {
        VALUE callable, id;
    } call{callable, id};
    int state = 0;
    rb_protect(
        [](VALUE address) {
            const auto& asked = *reinterpret_cast<const Call*>(address);
            return call_finalizer(asked.callable, asked.id);
        },
        reinterpret_cast<VALUE>(&call), &state);
    if (state == 0)
        return;
    const VALUE error = rb_errinfo();
    const char* const file = program->file().empty() ? nullptr : program->file().c_str();
    if (!rb_obj_is_kind_of(error, rb_eException))
        rb_jump_tag(state);
    if (a_stop(error)) {
        if (!program->system() && !typed_for_the_program(error))
            tell_finalizer_failure(callable, error, file);
        rb_set_errinfo(error);
        rb_jump_tag(state);
    }
    rb_set_errinfo(Qnil);
    tell_finalizer_failure(callable, error, file);
}

// At the program's end, the finalizers of one of its objects' copies that lives, of those that the program gave the
// original: the last copy made first, as Ruby runs first the objects that it took last. Those given to the copy itself
// are listed as its original's are. Answers whether there was one to look at.
bool run_for_a_copy(const ProgramOwner* program) {
    const long place = place_of(program, copied_finalizers);
    const VALUE entry = rb_ary_entry(copied_finalizers, place);
    if (NIL_P(entry))
        return false;
    VALUE ids = RARRAY_AREF(entry, 1);
    if (RB_TYPE_P(ids, T_HASH))
        RARRAY_ASET(entry, 1, ids = rb_obj_hide(rb_hash_keys(ids)));
    if (RARRAY_LEN(ids) == 0) {
        rb_ary_delete_at(copied_finalizers, place);
        return false;
    }
    const VALUE id = rb_ary_pop(ids);
    int state = 0;
    // As the system's code, which finds any object by its id: the program's code has ended, and its finalizers may
    // run under another number than its objects were made under.
    const VALUE copy = [id, &state] {
        const HeldMemory::Entered system(0);
        return rb_protect([](VALUE asked) { return rb_method_call(1, &asked, ruby_id2ref); }, id, &state);
    }();
    // One that has gone had them queued.
    if (state != 0) {
        if (!rb_obj_is_kind_of(rb_errinfo(), rb_eRangeError))
            rb_jump_tag(state);
        rb_set_errinfo(Qnil);
        return true;
    }
    const VALUE registered = rb_attr_get(copy, registered_id);
    if (NIL_P(registered))
        return true;
    const VALUE stand_ins = rb_ary_dup(registered);
    for (long each = 0; each < RARRAY_LEN(stand_ins); ++each)
        if (const VALUE stand_in = RARRAY_AREF(stand_ins, each);
            program_of(stand_in) == program && held_by(stand_in).id != id)
            run_telling_failure(callable_of(stand_in), id, program);
    return true;
}

// The stand-in's run at its program's end: once it is over, its object, which outlives the program, keeps the stand-in
// in Ruby's table until a collection takes the object, and the callable would be marked from there through that
// collection, and with it all that the callable holds. So the stand-in lets go of the callable as it runs, and what the
// program held is free at the next collection, as a process's is at its exit. Answers the callable.
VALUE forget_callable(VALUE stand_in) {
    FinalizerStandIn& held = held_by(stand_in);
    const VALUE callable = held.callable;
    held.callable = Qnil;
    held.ran = true;
    return callable;
}

// Ruby calls it where nothing may be raised and no alarm comes, so it runs no program's code there. Without a host it
// calls the callable at once, as Ruby would.
VALUE queue_finalizer(VALUE stand_in, VALUE id) {
    if (!host)
        return call_finalizer(callable_of(stand_in), id);
    // Nor is one of a program whose run at its end is over.
    const ProgramOwner* const program = program_of(stand_in);
    if (held_by(stand_in).ran || (program && program->finalized()))
        return Qnil;
    // Ruby gives a copy that `dup` or `clone` makes the finalizers of its original: the copy's going leaves the
    // original's listed.
    if (id == held_by(stand_in).id)
        unlist_defined(stand_in);
    else
        forget_copy(program, id);
    // Both or neither, should memory run out.
    const VALUE entry[] = {stand_in, id};
    const auto push = [&] {
        VALUE queue = queue_of(program_of(stand_in));
        if (NIL_P(queue))
            rb_ary_push(due_finalizers, queue = rb_obj_hide(rb_ary_new()));
        return rb_ary_cat(queue, entry, count_of(entry));
    };
    const Callback queue(push);
    int state = 0;
    rb_protect(queue.function, queue.argument, &state);
    if (state != 0)
        rb_set_errinfo(Qnil);
    else
        host->finalizer_due();
    return Qnil;
}

// Ruby keeps one finalizer once for an object, by ==.
VALUE stand_ins_equal(VALUE stand_in, VALUE other) {
    return rb_typeddata_is_kind_of(other, &STAND_IN) && rb_equal(callable_of(stand_in), callable_of(other)) ? Qtrue
                                                                                                            : Qfalse;
}

// Ruby asks before it calls, and a respond_to? that a program gave Object would run where the call does.
VALUE stand_in_responds(int count, VALUE* arguments, VALUE) {
    rb_check_arity(count, 1, 2);
    return rb_check_id(&arguments[0]) == rb_intern("call") ? Qtrue : Qfalse;
}

// Ruby's own checks come first and its own method registers, so its errors and the answer [0, callable] stay its own.
__attribute__((noinline)) VALUE register_finalizer(int count, VALUE* arguments) {
    rb_check_arity(count, 1, 2);
    const VALUE object = arguments[0];
    if (!RB_FL_ABLE(object) || RB_OBJ_FROZEN(object))
        return rb_method_call(count, arguments, ruby_define_finalizer);
    const VALUE callable = count > 1 ? arguments[1] : rb_block_proc();
    if (!rb_obj_respond_to(callable, rb_intern("call"), TRUE))
        rb_raise(rb_eArgError, "wrong type argument %" PRIsVALUE " (should be callable)", rb_obj_class(callable));
    const ProgramOwner* const program = running_program();
    if (const long due = due_of(program); due >= FINALIZERS_DUE_OF_A_PROGRAM)
        rb_raise(rb_eRuntimeError, "%ld finalizers wait to run: define more once they have",
                 FINALIZERS_DUE_OF_A_PROGRAM);
    else if (const long all = due_of_all(); due >= FINALIZERS_DUE_AT_LEAST && all >= FINALIZERS_DUE_AT_MOST)
        rb_raise(rb_eRuntimeError, "%ld finalizers wait to run, %ld of them this program's: define more once they have",
                 all, due);
    if (rb_callable_receiver(callable) == object)
        rb_warn("finalizer references object to be finalized");
    // Made empty first, so that a raise for want of memory leaves nothing behind.
    const VALUE stand_in = TypedData_Wrap_Struct(stand_in_class, &STAND_IN, nullptr);
    DATA_PTR(stand_in) =
        new (std::nothrow) FinalizerStandIn{callable, host ? ProgramOwner::kept(host->running_program()) : nullptr};
    if (!DATA_PTR(stand_in))
        rb_memerror();
    rb_obj_freeze(stand_in);
    const VALUE registering[] = {object, stand_in};
    const VALUE kept = rb_ary_entry(rb_method_call(2, registering, ruby_define_finalizer), 1);
    if (kept == stand_in) {
        VALUE registered = rb_attr_get(object, registered_id);
        if (NIL_P(registered))
            rb_ivar_set(object, registered_id, registered = rb_obj_hide(rb_ary_new()));
        rb_ary_push(registered, stand_in);
        if (program && !program->finalized()) {
            held_by(stand_in).id = rb_obj_id(object);
            list_defined(stand_in);
        }
    }
    return rb_ary_freeze(rb_assoc_new(RB_INT2FIX(0), callable_of(kept)));
}

// The object's address is left in the frames that made it and registered its finalizer, and the program's next frames
// are laid over them: those of a block that it calls next, say, where it then asks for a collection. Such a frame is
// above the collection's, whose cleared stack does not reach it, and not every word of it is written, so the object
// would be kept for as long as the block runs. So once registered, all below this frame, which holds nothing but the
// way back, is cleared; the frame that made the object lay where this one lies, called as this one is.
VALUE define_finalizer(int count, VALUE* arguments, VALUE) {
    const VALUE answer = register_finalizer(count, arguments);
    machine_stack_clear_below();
    return answer;
}

// Ruby forgets every finalizer of the object, so those that other programs defined are registered again.
VALUE undefine_finalizer(VALUE, VALUE object) {
    rb_method_call(1, &object, ruby_undefine_finalizer);
    const VALUE registered = RB_SPECIAL_CONST_P(object) ? Qnil : rb_attr_get(object, registered_id);
    if (NIL_P(registered))
        return object;
    const ProgramOwner* const program = running_program();
    const VALUE others = rb_obj_hide(rb_ary_new());
    for (long each = 0; each < RARRAY_LEN(registered); ++each)
        if (const VALUE stand_in = RARRAY_AREF(registered, each); program_of(stand_in) != program)
            rb_ary_push(others, stand_in);
        else if (program)
            unlist_defined(stand_in);
    rb_ivar_set(object, registered_id, others);
    for (long each = 0; each < RARRAY_LEN(others); ++each) {
        const VALUE registering[] = {object, RARRAY_AREF(others, each)};
        rb_method_call(2, registering, ruby_define_finalizer);
    }
    return object;
}

// The collector reads every word of the frames that it runs in, and not every word of a frame is written: one left over
// there from the program's work just before, the address of the object that it gave a finalizer say, would keep that
// object until a later collection, however long the program then waits for its finalizer. So the collection that a
// program asks for runs in frames laid over a cleared stack, and finds due what it let go of.
//
// Ruby then calls the stand-ins of what it found due, as one at a time may: a task preempted there and killed would
// leave the interpreter calling them for good, so that none is ever called again, for any program. So the alarm waits
// until they are queued, as it does when Ruby calls them after a collection that allocation made.
VALUE ruby_start = Qnil, ruby_garbage_collect = Qnil;

VALUE collect_over_a_cleared_stack(VALUE ruby_collect, int count, VALUE* arguments) {
    machine_stack_clear_below();
    struct Collection {
        VALUE method;
        int count;
        VALUE* arguments;
        int keywords;
    } collection{ruby_collect, count, arguments, rb_keyword_given_p()};
    const VALUE answer = with_alarm_held(
        [](VALUE address) {
            const auto& asked = *reinterpret_cast<const Collection*>(address);
            return rb_method_call_with_block_kw(asked.count, asked.arguments, asked.method, Qnil, asked.keywords);
        },
        reinterpret_cast<VALUE>(&collection));
    // What it freed of the C library's heap, the buffers of strings of an ended program's say, lies there in pieces
    // that the kernel counts as used until the heap gives back their pages.
    malloc_trim(0);
    return answer;
}

// The stand-ins of a list whose run is over or cut short, which none runs after.
void forget_callables(VALUE list) {
    if (NIL_P(list))
        return;
    for (long each = 0; each < RARRAY_LEN(list); ++each)
        forget_callable(RARRAY_AREF(list, each));
}

} // namespace

void keep_finalizers_stoppable() {
    for (VALUE* kept : {&ruby_define_finalizer, &ruby_undefine_finalizer, &stand_in_class, &due_finalizers,
                        &defined_finalizers, &copied_finalizers, &ruby_id2ref, &ruby_start, &ruby_garbage_collect})
        rb_gc_register_address(kept);
    registered_id = rb_make_internal_id();
    due_finalizers = rb_obj_hide(rb_ary_new());
    defined_finalizers = rb_obj_hide(rb_ary_new());
    copied_finalizers = rb_obj_hide(rb_ary_new());
    rb_finalizer_copied_hook = note_copy;
    stand_in_class = rb_class_new(rb_cObject);
    rb_undef_alloc_func(stand_in_class);
    rb_define_method(stand_in_class, "call", queue_finalizer, 1);
    rb_define_method(stand_in_class, "==", stand_ins_equal, 1);
    rb_define_method(stand_in_class, "respond_to?", stand_in_responds, -1);
    rb_obj_freeze(stand_in_class);
    Unseen::hide_instances_of(stand_in_class);
    const VALUE object_space = rb_path2class("ObjectSpace");
    ruby_define_finalizer = hidden_original(object_space, "define_finalizer");
    rb_define_module_function(object_space, "define_finalizer", define_finalizer, -1);
    ruby_undefine_finalizer = hidden_original(object_space, "undefine_finalizer");
    ruby_id2ref = hidden_original(object_space, "_id2ref");
    rb_define_module_function(object_space, "undefine_finalizer", undefine_finalizer, 1);
    ruby_start = hidden_original(rb_mGC, "start");
    rb_define_singleton_method(
        rb_mGC, "start",
        [](int count, VALUE* arguments, VALUE) { return collect_over_a_cleared_stack(ruby_start, count, arguments); },
        -1);
    ruby_garbage_collect = hidden_original(object_space, "garbage_collect");
    rb_define_singleton_method(
        object_space, "garbage_collect",
        [](int count, VALUE* arguments, VALUE) {
            return collect_over_a_cleared_stack(ruby_garbage_collect, count, arguments);
        },
        -1);
}

// Once the program has ended, those of the copies of its objects that live come after those that are due, and then
// those it defined whose objects live.
bool run_finalizer(const ProgramOwner* program) {
    return RTEST(interpret([program] {
        const long place = place_of(program);
        const VALUE queue = rb_ary_entry(due_finalizers, place);
        if (NIL_P(queue) && program && program->ended() && !program->finalized()) {
            if (run_for_a_copy(program))
                return Qtrue;
            const VALUE list = rb_ary_entry(defined_finalizers, place_of(program, defined_finalizers));
            // Its run is over: what it left is forgotten with it, as a process's are at its exit.
            if (NIL_P(list)) {
                const_cast<ProgramOwner*>(program)->finalize();
                return Qfalse;
            }
            if (!held_by(RARRAY_AREF(list, RARRAY_LEN(list) - 1)).in_order)
                put_in_order_of_the_end(list);
            const VALUE stand_in = RARRAY_AREF(list, RARRAY_LEN(list) - 1);
            unlist_defined(stand_in);
            run_telling_failure(forget_callable(stand_in), held_by(stand_in).id, program);
            return Qtrue;
        }
        if (NIL_P(queue))
            return Qfalse;
        const VALUE stand_in = RARRAY_AREF(queue, 0), id = RARRAY_AREF(queue, 1);
        if (RARRAY_LEN(queue) > 2)
            rb_ary_behead(queue, 2);
        else
            rb_ary_delete_at(due_finalizers, place);
        run_telling_failure(callable_of(stand_in), id, program);
        return Qtrue;
    }));
}

std::vector<ProgramOwner::Kept> finalizer_programs() {
    std::vector<ProgramOwner::Kept> programs;
    if (NIL_P(due_finalizers))
        return programs;
    for (long each = 0; each < RARRAY_LEN(due_finalizers); ++each)
        programs.push_back(held_by(RARRAY_AREF(RARRAY_AREF(due_finalizers, each), 0)).program);
    for (const VALUE lists : {defined_finalizers, copied_finalizers})
        for (long each = 0; each < RARRAY_LEN(lists); ++each)
            if (const ProgramOwner::Kept& program = held_by(RARRAY_AREF(RARRAY_AREF(lists, each), 0)).program;
                program->ended() && !program->finalized() && std::ranges::find(programs, program) == programs.end())
                programs.push_back(program);
    return programs;
}

bool finalizers_left(const ProgramOwner* program) {
    if (NIL_P(due_finalizers))
        return false;
    return place_of(program) < RARRAY_LEN(due_finalizers) ||
           place_of(program, defined_finalizers) < RARRAY_LEN(defined_finalizers) ||
           place_of(program, copied_finalizers) < RARRAY_LEN(copied_finalizers);
}

// A program that has ended has had its run: what it defined is forgotten with it, and none of it runs after.
void drop_finalizers(const ProgramOwner* program) {
    if (NIL_P(due_finalizers))
        return;
    protect([program] { return rb_ary_delete_at(due_finalizers, place_of(program)); });
    if (program && program->ended()) {
        const_cast<ProgramOwner*>(program)->finalize();
        forget_callables(rb_ary_entry(defined_finalizers, place_of(program, defined_finalizers)));
        protect([program] { return rb_ary_delete_at(defined_finalizers, place_of(program, defined_finalizers)); });
        protect([program] { return rb_ary_delete_at(copied_finalizers, place_of(program, copied_finalizers)); });
    }
}

void drop_finalizers() {
    if (NIL_P(due_finalizers))
        return;
    protect([] { return rb_ary_clear(due_finalizers); });
    for (const VALUE lists : {defined_finalizers, copied_finalizers})
        for (long each = 0; each < RARRAY_LEN(lists); ++each)
            held_by(RARRAY_AREF(RARRAY_AREF(lists, each), 0)).program->finalize();
    for (long each = 0; each < RARRAY_LEN(defined_finalizers); ++each)
        forget_callables(RARRAY_AREF(defined_finalizers, each));
    protect([] { return rb_ary_clear(defined_finalizers); });
    protect([] { return rb_ary_clear(copied_finalizers); });
}

} // namespace Tessarine
