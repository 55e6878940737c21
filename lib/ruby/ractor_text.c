/*
 * Builds the text in one Ruby String from the interpreter's own struct, adding the optional parts
 * and then the state's name.
 */
#include "lib/ruby/ractor_text.h"

#include "ractor_core.h"

static const char* state_of(const rb_ractor_t* ractor) {
    switch (ractor->status_) {
    case ractor_created: return "created";
    case ractor_running: return "running";
    case ractor_blocking: return "blocking";
    case ractor_terminated: return "terminated";
    }
    return "unknown";
}

VALUE ractor_text(VALUE ractor) {
    const rb_ractor_t* it = DATA_PTR(ractor);
    const VALUE text = rb_sprintf("#<Ractor:#%u", rb_ractor_id(it));
    const VALUE said[] = {it->name, it->loc};
    /* A nil name or place is skipped along with its space: number 3, unnamed, made at a.rb:1 and
       blocking, gives #<Ractor:#3 a.rb:1 blocking>. */
    for (size_t index = 0; index < sizeof said / sizeof *said; ++index)
        if (RB_TYPE_P(said[index], T_STRING)) {
            rb_str_cat_cstr(text, " ");
            rb_str_buf_append(text, said[index]);
        }
    return rb_str_catf(text, " %s>", state_of(it));
}
