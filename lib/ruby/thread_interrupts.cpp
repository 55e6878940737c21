#include "lib/ruby/thread_interrupts.h"

#include <initializer_list>

#include <ruby.h>

#include "lib/ruby/thread_status.h"

namespace Tessarine {
namespace {

// Every task runs on the one thread, and shares its queue of interrupts and the masks that Thread.handle_interrupt puts
// on it. An exception that a program queued there while it masked it would be raised in whichever task next let it
// through, the system's included; and a mask would put off for every task what Ruby itself queues there, such as the
// error of a wait that nothing can end, which leaves the whole machine asleep instead, while the program waits or, once
// it is given up, for good. So a program's Thread#raise raises at once in its own code, as Kernel#raise does, and its
// Thread.handle_interrupt checks the mask as Ruby does and masks nothing. The mask that Ruby's own code puts on, as
// Kernel#p does around its write, is the running task's alone, and goes aside as it gives the processor up (see
// set_aside_interrupt_masks()). A thread not yet initialized has no queue to raise through, and Ruby says so, as to a
// subclass whose `initialize` raises before it calls super.
[[noreturn]] VALUE raise_in_thread(int count, VALUE* values, VALUE thread) {
    if (!thread_initialized(thread))
        rb_raise(rb_eThreadError, "uninitialized thread");
    const VALUE exception = rb_make_exception(count, values);
    rb_exc_raise(NIL_P(exception) ? rb_exc_new_cstr(rb_eRuntimeError, "unhandled exception") : exception);
}

int check_timing(VALUE, VALUE timing, VALUE) {
    for (const char* name : {"immediate", "on_blocking", "never"})
        if (timing == ID2SYM(rb_intern(name)))
            return ST_CONTINUE;
    rb_raise(rb_eArgError, "unknown mask signature");
}

VALUE handle_interrupt_unmasked(VALUE, VALUE mask) {
    if (!rb_block_given_p())
        rb_raise(rb_eArgError, "block is needed.");
    rb_hash_foreach(rb_convert_type(mask, RUBY_T_HASH, "Hash", "to_hash"), check_timing, Qnil);
    return rb_yield(Qnil);
}

} // namespace

void keep_interrupts_unshared() {
    rb_define_method(rb_cThread, "raise", raise_in_thread, -1);
    rb_define_singleton_method(rb_cThread, "handle_interrupt", handle_interrupt_unmasked, 1);
}

} // namespace Tessarine
