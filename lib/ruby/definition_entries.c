#include "lib/ruby/definition_entries.h"

#include "constant.h"
#include "id_table.h"
#include "internal/class.h"
#include "internal/gc.h"
#include "internal/variable.h"
#include "method.h"
#include "vm_core.h"

// In Ruby's build (scripts/ruby-patches/).
extern void (*ruby_method_entry_changing)(VALUE klass, ID mid, VALUE before);
extern void (*ruby_constant_changing)(VALUE mod, ID id, const rb_const_entry_t* before);
extern void (*ruby_class_variable_changing)(VALUE klass, ID id, const VALUE* before);
extern void (*ruby_class_freed)(VALUE klass);
extern void ruby_vm_opt_method_restored(const rb_method_entry_t* me, VALUE klass);
extern rb_serial_t ruby_vm_class_serial;
extern rb_serial_t ruby_vm_global_cvar_state;
extern void (*ruby_iclass_included)(VALUE klass, VALUE iclass, int found);
extern void ruby_vm_unprepended(VALUE klass);
extern void (*ruby_module_freezing)(VALUE mod, int frozen);

void definition_entries_watch(void (*method_changing)(VALUE, ID, VALUE),
                              void (*constant_changing)(VALUE, ID, const void*),
                              void (*class_variable_changing)(VALUE, ID, const VALUE*), void (*class_freed)(VALUE)) {
    ruby_method_entry_changing = method_changing;
    ruby_class_variable_changing = class_variable_changing;
    ruby_constant_changing = (void (*)(VALUE, ID, const rb_const_entry_t*))constant_changing;
    ruby_class_freed = class_freed;
}

struct ConstantEntry constant_entry_copy(const void* before) {
    const rb_const_entry_t* entry = before;
    struct ConstantEntry copy = {0, Qnil, Qnil, 0, 0};
    if (entry && entry->value != Qundef) {
        copy.had = 1;
        copy.value = entry->value;
        copy.file = entry->file;
        copy.line = entry->line;
        copy.flag = (int)entry->flag;
    }
    return copy;
}

int constant_entry_swapped(const void* before) {
    return before && (((const rb_const_entry_t*)before)->flag & CONST_UNCACHED);
}

unsigned long long classes_made_so_far(void) {
    return ruby_vm_class_serial;
}

// A singleton class has the serial of the class that it was made from: a class's or module's goes with it, and an
// object's other than those is taken for an older one's.
int class_made_after(VALUE klass, unsigned long long so_far) {
    static ID attached;
    while (FL_TEST_RAW(klass, FL_SINGLETON)) {
        if (!attached)
            attached = rb_intern_const("__attached__");
        klass = rb_attr_get(klass, attached);
        if (!RB_TYPE_P(klass, T_CLASS) && !RB_TYPE_P(klass, T_MODULE))
            return 0;
    }
    return RCLASS_SERIAL(klass) > so_far;
}

void method_entry_restore(VALUE klass, ID name, VALUE before) {
    // A prepended module moved the class's own methods to its origin since.
    const VALUE origin = RCLASS_ORIGIN(klass);
    struct rb_id_table* table = RCLASS_M_TBL(origin);
    VALUE now;
    if (rb_id_table_lookup(table, name, &now) && ((rb_method_entry_t*)now)->def &&
        ((rb_method_entry_t*)now)->def->type == VM_METHOD_TYPE_REFINED)
        return;
    // The entry kept may be one that a redefinition took out of the caches: a copy is a live one.
    const rb_method_entry_t* entry = before ? rb_method_entry_clone((const rb_method_entry_t*)before) : NULL;
    if (origin != klass)
        rb_clear_method_cache(klass, name);
    rb_clear_method_cache(origin, name);
    if (entry) {
        rb_method_table_insert(origin, table, name, entry);
        ruby_vm_opt_method_restored(entry, origin);
    } else {
        rb_id_table_delete(table, name);
    }
    RB_GC_GUARD(before);
}

void constant_entry_restore(VALUE module, ID name, struct ConstantEntry before) {
    struct rb_id_table* table = RCLASS_CONST_TBL(module);
    VALUE found;
    rb_const_entry_t* entry = table && rb_id_table_lookup(table, name, &found) ? (rb_const_entry_t*)found : NULL;
    if (entry && entry->value == Qundef)
        return;
    if (!before.had) {
        if (!entry)
            return;
        rb_id_table_delete(table, name);
        xfree(entry);
    } else {
        if (!table)
            RCLASS_CONST_TBL(module) = table = rb_id_table_create(0);
        if (!entry) {
            entry = ZALLOC(rb_const_entry_t);
            rb_id_table_insert(table, name, (VALUE)entry);
        }
        entry->flag = (rb_const_flag_t)before.flag;
        rb_obj_write(module, &entry->value, before.value, __FILE__, __LINE__);
        rb_obj_write(module, &entry->file, before.file, __FILE__, __LINE__);
        entry->line = before.line;
    }
    rb_clear_constant_cache();
    RB_GC_GUARD(before.value);
    RB_GC_GUARD(before.file);
}

// What the caches of class variables found is looked up again.
void class_variable_restore(VALUE module, ID name, int had, VALUE before) {
    st_table* table = RCLASS_IV_TBL(module);
    if (had) {
        rb_class_ivar_set(module, name, before);
    } else if (table) {
        st_data_t key = (st_data_t)name;
        st_delete(table, &key, NULL);
    }
    ++ruby_vm_global_cvar_state;
    RB_GC_GUARD(before);
}

void module_freezes_watch(void (*freezing)(VALUE, int)) {
    ruby_module_freezing = freezing;
}

// With the flag alone, as a freeze sets it: a freeze of its own would be told again.
void module_frozen_restore(VALUE module, int frozen) {
    const VALUE singleton = RBASIC(module)->klass;
    const int own_singleton = singleton && FL_TEST_RAW(singleton, FL_SINGLETON) &&
                              rb_attr_get(singleton, rb_intern_const("__attached__")) == module;
    if (frozen) {
        FL_SET_RAW(module, FL_FREEZE);
        if (own_singleton)
            FL_SET_RAW(singleton, FL_FREEZE);
    } else {
        FL_UNSET_RAW(module, FL_FREEZE);
        if (own_singleton)
            FL_UNSET_RAW(singleton, FL_FREEZE);
    }
}

static void (*told_of_inclusion)(VALUE head, VALUE iclass, int found);

// The class or module whose chain holds the included class that was put in for the given one: a copy put in for
// another included class is in the chain of that one's includer.
static void iclass_included(VALUE klass, VALUE iclass, int found) {
    VALUE head = klass;
    while (RB_TYPE_P(head, T_ICLASS) && RCLASS_INCLUDER(head))
        head = RCLASS_INCLUDER(head);
    told_of_inclusion(head, iclass, found);
}

void inclusions_watch(void (*included)(VALUE, VALUE, int)) {
    told_of_inclusion = included;
    ruby_iclass_included = included ? iclass_included : NULL;
}

static enum rb_id_table_iterator_result clear_cache_of(ID name, VALUE value, void* iclass) {
    (void)value;
    rb_clear_method_cache((VALUE)iclass, name);
    return ID_TABLE_CONTINUE;
}

int inclusion_undo(VALUE head, VALUE iclass) {
    // A class that the collector is about to free holds nothing that is still used.
    if (rb_objspace_garbage_object_p(head) || rb_objspace_garbage_object_p(iclass))
        return 0;
    VALUE below = head;
    while (below && RCLASS_SUPER(below) != iclass)
        below = RCLASS_SUPER(below);
    if (!below)
        return 0;
    // What the methods of its module were found for is looked up again, as when one of them is removed.
    struct rb_id_table* methods = RCLASS_M_TBL(iclass);
    if (methods)
        rb_id_table_foreach(methods, clear_cache_of, (void*)iclass);
    const VALUE super = RCLASS_SUPER(iclass);
    if (super) {
        RCLASS_SET_SUPER(below, super);
    } else {
        rb_class_remove_from_super_subclasses(below);
        rb_obj_write(below, &RCLASS(below)->super, super, __FILE__, __LINE__);
    }
    // Neither an include of its module nor a method defined there reaches it any more.
    rb_class_remove_from_module_subclasses(iclass);
    rb_class_remove_from_super_subclasses(iclass);
    ++ruby_vm_global_cvar_state;
    rb_clear_constant_cache();
    if (RB_TYPE_P(head, T_CLASS))
        ruby_vm_unprepended(head);
    RB_GC_GUARD(iclass);
    return 1;
}

VALUE inclusion_module(VALUE iclass) {
    const VALUE module = RBASIC(iclass)->klass;
    return module && RB_TYPE_P(module, T_MODULE) ? module : Qnil;
}

void inclusion_again(VALUE head, VALUE module) {
    if (rb_objspace_garbage_object_p(head) || rb_objspace_garbage_object_p(module))
        return;
    rb_include_module(head, module);
    RB_GC_GUARD(module);
}

void inclusion_copies(VALUE module, void (*each)(VALUE iclass, void* data), void* data) {
    for (const rb_subclass_entry_t* entry = RCLASS_SUBCLASSES(module); entry; entry = entry->next)
        if (entry->klass && RB_TYPE_P(entry->klass, T_ICLASS) && !rb_objspace_garbage_object_p(entry->klass))
            each(entry->klass, data);
}
