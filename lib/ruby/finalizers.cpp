#include "lib/ruby/finalizers.h"

#include <new>

#include "lib/ruby/host.h"
#include "lib/ruby/originals.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/unseen.h"

extern "C" {
// Takes an object out of ObjectSpace's sight.
VALUE rb_obj_hide(VALUE object);
// The object that a Proc or Method runs on, or Qundef.
VALUE rb_callable_receiver(VALUE callable);
// Drops so many elements from the front of an Array.
VALUE rb_ary_behead(VALUE array, long count);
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
// What a stand-in holds: the program's callable, and the program that defined it, which it runs for. The program lasts
// while its finalizers wait, so that what one opens counts in that program's share as all else that it opens does.
struct FinalizerStandIn {
    VALUE callable;
    ProgramOwner::Held program;
};
// The stand-ins that are due, each followed by the id of its object. A program that makes garbage faster than its
// finalizers run would fill the memory with them, so beyond so many no more are defined until they have run.
VALUE due_finalizers = Qnil;
constexpr long FINALIZERS_DUE_AT_MOST = 10'000;

const rb_data_type_t STAND_IN = {
    "finalizer",
    {[](void* stand_in) { rb_gc_mark(static_cast<FinalizerStandIn*>(stand_in)->callable); },
     [](void* stand_in) { delete static_cast<FinalizerStandIn*>(stand_in); }, nullptr, nullptr},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

const FinalizerStandIn& held_by(VALUE stand_in) {
    return *static_cast<const FinalizerStandIn*>(rb_check_typeddata(stand_in, &STAND_IN));
}

VALUE callable_of(VALUE stand_in) {
    return held_by(stand_in).callable;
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

// Ruby calls it where nothing may be raised and no alarm comes, so it runs no program's code there. Without a host it
// calls the callable at once, as Ruby would.
VALUE queue_finalizer(VALUE stand_in, VALUE id) {
    if (!host)
        return call_finalizer(callable_of(stand_in), id);
    // Both or neither, should memory run out.
    const VALUE entry[] = {stand_in, id};
    const auto push = [&] { return rb_ary_cat(due_finalizers, entry, count_of(entry)); };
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
VALUE define_finalizer(int count, VALUE* arguments, VALUE) {
    rb_check_arity(count, 1, 2);
    const VALUE object = arguments[0];
    if (!RB_FL_ABLE(object) || RB_OBJ_FROZEN(object))
        return rb_method_call(count, arguments, ruby_define_finalizer);
    const VALUE callable = count > 1 ? arguments[1] : rb_block_proc();
    if (!rb_obj_respond_to(callable, rb_intern("call"), TRUE))
        rb_raise(rb_eArgError, "wrong type argument %" PRIsVALUE " (should be callable)", rb_obj_class(callable));
    if (RARRAY_LEN(due_finalizers) / 2 >= FINALIZERS_DUE_AT_MOST)
        rb_raise(rb_eRuntimeError, "%ld finalizers wait to run: define more once they have", FINALIZERS_DUE_AT_MOST);
    if (rb_callable_receiver(callable) == object)
        rb_warn("finalizer references object to be finalized");
    // Made empty first, so that a raise for want of memory leaves nothing behind.
    const VALUE stand_in = TypedData_Wrap_Struct(stand_in_class, &STAND_IN, nullptr);
    DATA_PTR(stand_in) = new (std::nothrow) FinalizerStandIn{callable, host ? host->running_program() : nullptr};
    if (!DATA_PTR(stand_in))
        rb_memerror();
    rb_obj_freeze(stand_in);
    const VALUE registering[] = {object, stand_in};
    const VALUE kept = rb_ary_entry(rb_method_call(2, registering, ruby_define_finalizer), 1);
    return rb_ary_freeze(rb_assoc_new(RB_INT2FIX(0), callable_of(kept)));
}

} // namespace

void keep_finalizers_stoppable() {
    for (VALUE* kept : {&ruby_define_finalizer, &stand_in_class, &due_finalizers})
        rb_gc_register_address(kept);
    due_finalizers = rb_obj_hide(rb_ary_new());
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
}

bool run_finalizer() {
    return RTEST(interpret([] {
        if (RARRAY_LEN(due_finalizers) < 2)
            return Qfalse;
        const VALUE stand_in = RARRAY_AREF(due_finalizers, 0), id = RARRAY_AREF(due_finalizers, 1);
        rb_ary_behead(due_finalizers, 2);
        call_finalizer(callable_of(stand_in), id);
        return Qtrue;
    }));
}

ProgramOwner::Noted due_finalizer_program() {
    if (NIL_P(due_finalizers) || RARRAY_LEN(due_finalizers) < 2)
        return {};
    return held_by(RARRAY_AREF(due_finalizers, 0)).program;
}

void drop_finalizers() {
    if (!NIL_P(due_finalizers))
        protect([] { return rb_ary_clear(due_finalizers); });
}

} // namespace Tessarine
