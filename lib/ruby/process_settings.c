#include "lib/ruby/process_settings.h"

#include "internal/error.h"
#include "vm_core.h"

void rb_warning_category_update(unsigned int mask, unsigned int bits);

uintptr_t* process_program_name(void) {
    return &GET_VM()->progname;
}

unsigned int process_warning_categories(void) {
    unsigned int enabled = 0;
    for (int category = RB_WARN_CATEGORY_DEPRECATED; category <= RB_WARN_CATEGORY_EXPERIMENTAL; ++category)
        if (rb_warning_category_enabled_p(category))
            enabled |= 1U << category;
    return enabled;
}

void process_set_warning_categories(unsigned int enabled) {
    rb_warning_category_update(RB_WARN_CATEGORY_ALL_BITS, enabled);
}
