#include "lib/ruby/closed_doors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include <crypt.h>
#include <ruby.h>
#include <ruby/encoding.h>
#include <ruby/io.h>
#include <unistd.h>

#include "lib/ruby/crypt_cost.h"
#include "lib/ruby/kept_methods.h"
#include "lib/ruby/process_settings.h"

extern "C" {
// The top level's self, `main`.
VALUE rb_vm_top_self(void);
int rb_is_const_id(ID name);
VALUE rb_to_hash_type(VALUE hash);
// What Ruby reads of a command, and fails on, before it starts a process.
VALUE rb_execarg_new(int argc, const VALUE* argv, int accept_shell, int allow_exc_opt);
VALUE rb_execarg_extract_options(VALUE execarg_obj, VALUE opthash);
void rb_execarg_setenv(VALUE execarg_obj, VALUE env);
}

namespace Tessarine {
namespace {

// String#crypt as Ruby has it, with the ceilings of CryptCost: the hash runs in C from its start to its end.
VALUE crypt_within_limits(VALUE text, VALUE salt) {
    StringValue(salt);
    for (const VALUE string : {text, salt})
        if (rb_enc_mbminlen(rb_enc_get(string)) > 1)
            rb_raise(rb_eArgError, "wide char encoding: %s", rb_enc_name(rb_enc_get(string)));
    const char* word = StringValueCStr(text);
    const char* setting = RSTRING_PTR(salt);
    if (RSTRING_LEN(salt) < 2 || !setting[0] || !setting[1])
        rb_raise(rb_eArgError, "salt too short (need >=2 bytes)");
    const auto refusal = CryptCost::refusal({setting, strnlen(setting, RSTRING_LEN(salt))}, strlen(word));
    if (refusal)
        rb_raise(rb_eArgError, "%s", refusal.text);
    // Ruby calls nothing while it hashes, so one is enough.
    static crypt_data data;
    data.initialized = 0;
    // A copy, since only a string of its own is sure to end in a zero byte.
    VALUE ended = rb_str_new(setting, RSTRING_LEN(salt));
    const char* hashed = crypt_r(word, RSTRING_PTR(ended), &data);
    RB_GC_GUARD(ended);
    if (!hashed)
        rb_syserr_fail(errno, "crypt");
    return rb_str_new_cstr(hashed);
}

// Where every program's top-level `def` goes, the system's top level, the prompt's own helpers, and the modules that
// every build of a live app opens: frozen, they would stop every later program's first definition.
constexpr size_t MOST_KEPT_UNFROZEN = 8;
// The longest name that Ruby gives an encoding.
constexpr long ENCODING_NAME_LONGEST = 63;
VALUE shared_top_level[MOST_KEPT_UNFROZEN] = {Qnil, Qnil, Qnil, Qnil, Qnil, Qnil, Qnil, Qnil};
size_t kept_unfrozen = 0;
KeptMethod object_freeze = nullptr, module_freeze = nullptr;

const char* name_of_shared(VALUE object) {
    return RB_TYPE_P(object, T_OBJECT) ? "main" : rb_class2name(object);
}

// A singleton class holds the singleton methods of its object, which every program goes on defining as it defines
// methods in the object itself, and the singleton class of that one holds its own: so each along the chain is kept
// unfrozen with the object, told as Ruby names it.
// The names these refusals ask for are made at boot, never first under a shortage, whose error would leave them half
// made for every program after.
ID attached = 0, system_name = 0;

void refuse_to_freeze_top_level(VALUE object) {
    VALUE of = object;
    int depth = 0;
    for (; RB_TYPE_P(of, T_CLASS) && FL_TEST(of, FL_SINGLETON); ++depth)
        of = rb_attr_get(of, attached);
    if (std::find(shared_top_level, shared_top_level + kept_unfrozen, of) == shared_top_level + kept_unfrozen)
        return;
    VALUE named = rb_str_new_cstr(name_of_shared(of));
    for (int level = 0; level < depth; ++level)
        named = rb_sprintf("#<Class:%" PRIsVALUE ">", named);
    rb_raise(rb_eNotImpError, "freezing %" PRIsVALUE " is unimplemented on this machine", named);
}

VALUE freeze_object(VALUE object) {
    refuse_to_freeze_top_level(object);
    return call_kept(object, object_freeze, 0, nullptr);
}

VALUE freeze_module(VALUE module) {
    refuse_to_freeze_top_level(module);
    return call_kept(module, module_freeze, 0, nullptr);
}

void keep_top_level_unfrozen() {
    // Fiber too, since its singleton class holds Fiber.yield, which every program's pause goes through.
    for (const VALUE shared : {rb_cObject, rb_cBasicObject, rb_mKernel, rb_vm_top_self(), rb_path2class("Fiber")})
        refuse_to_freeze(shared);
    object_freeze = kept_method(rb_cObject, "freeze");
    module_freeze = kept_method(rb_cModule, "freeze");
    rb_define_method(rb_mKernel, "freeze", freeze_object, 0);
    rb_define_method(rb_cModule, "freeze", freeze_module, 0);
}

// The object that ARGF stands for, which `$.` and `$-i` read.
VALUE argf = Qnil;

void freeze_with_elements(VALUE array) {
    for (long index = 0; index < RARRAY_LEN(array); ++index)
        rb_obj_freeze(RARRAY_AREF(array, index));
    rb_obj_freeze(array);
}

// Objects that every program reaches and that no program may change for the others: frozen, they take no singleton
// methods, no instance variables and no elements. Where the files of `require` are looked for, and which it has
// loaded, would run one program's `to_path` in the next one's require. ARGF's lines are counted once for everybody.
void close_shared_objects() {
    rb_gc_register_address(&argf);
    argf = rb_const_get(rb_cObject, rb_intern("ARGF"));
    process_close_global("$.", &argf);
    process_close_global("$-i", &argf);
    rb_obj_freeze(argf);
    rb_obj_freeze(rb_const_get(rb_cObject, rb_intern("ENV")));
    freeze_with_elements(rb_gv_get("$LOAD_PATH"));
    freeze_with_elements(rb_gv_get("$LOADED_FEATURES"));
}

// ENV's methods that delete or keep what their block picks change nothing without a block: each answers an enumerator
// of ENV, as Ruby's does, and only running one of them, or a call with a block, is refused.
KeptMethod env_size = nullptr;

VALUE env_enumerator_size(VALUE env, VALUE, VALUE) {
    return call_kept(env, env_size, 0, nullptr);
}

VALUE delete_picked_from_env(int count, VALUE* arguments, VALUE env) {
    rb_check_arity(count, 0, 0);
    if (!rb_block_given_p())
        return rb_enumeratorize_with_size(env, ID2SYM(rb_frame_this_func()), count, arguments, env_enumerator_size);
    return rb_f_notimplement(count, arguments, env, Qnil);
}

void close_picked_deletions() {
    const VALUE env = rb_const_get(rb_cObject, rb_intern("ENV"));
    env_size = kept_method(rb_singleton_class(env), "size");
    for (const char* name : {"select!", "filter!", "reject!", "delete_if", "keep_if"})
        rb_define_singleton_method(env, name, delete_picked_from_env, -1);
}

// A refused call reads its arguments as Ruby reads them first, so that a wrong one raises what Ruby raises, with Ruby's
// message; only a call that Ruby would carry out is refused.
VALUE refuse(int count, VALUE* arguments, VALUE self) {
    return rb_f_notimplement(count, arguments, self, Qnil);
}

VALUE refuse_without_arguments(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 0, 0);
    return refuse(count, arguments, self);
}

// A switch that is off for good: setting it off again changes nothing, and answers what it was given.
VALUE refuse_on(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 1, 1);
    if (!RTEST(arguments[0]))
        return arguments[0];
    return refuse(count, arguments, self);
}

VALUE refuse_seed(int count, VALUE* arguments, VALUE self) {
    if (rb_check_arity(count, 0, 1) == 1)
        rb_to_int(arguments[0]);
    return refuse(count, arguments, self);
}

// ARGF.lineno=.
VALUE refuse_int(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 1, 1);
    NUM2INT(arguments[0]);
    return refuse(count, arguments, self);
}

VALUE refuse_inplace_mode(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 1, 1);
    if (RTEST(arguments[0]))
        StringValue(arguments[0]);
    return refuse(count, arguments, self);
}

VALUE refuse_title(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 1, 1);
    StringValueCStr(arguments[0]);
    return refuse(count, arguments, self);
}

VALUE refuse_autoload(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 2, 2);
    const ID name = rb_to_id(arguments[0]);
    FilePathValue(arguments[1]);
    if (!rb_is_const_id(name))
        rb_raise(rb_eNameError, "autoload must be constant name: %" PRIsVALUE, rb_id2str(name));
    if (RSTRING_LEN(arguments[1]) == 0)
        rb_raise(rb_eArgError, "empty file name");
    return refuse(count, arguments, self);
}

VALUE refuse_encodings(int count, VALUE* arguments, VALUE self) {
    const int plain = count > 0 && RB_TYPE_P(arguments[count - 1], T_HASH) ? count - 1 : count;
    rb_check_arity(plain, 1, 2);
    for (int index = 0; index < plain; ++index)
        if (!RB_TYPE_P(arguments[index], T_DATA) && !NIL_P(arguments[index]))
            StringValue(arguments[index]);
    return refuse(count, arguments, self);
}

// Encoding#replicate would add an encoding to the one table of them that every program shares, and none can be taken
// back out of it, since each string of it holds its index: a program in a loop would fill it for good. Its name is read
// as Ruby reads it, and one that Ruby would register is refused.
VALUE refuse_replica(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 1, 1);
    const VALUE name = StringValue(arguments[0]);
    if (!rb_enc_asciicompat(rb_enc_get(name)))
        rb_raise(rb_eArgError, "invalid encoding name (non ASCII)");
    if (memchr(RSTRING_PTR(name), '\0', RSTRING_LEN(name)))
        rb_raise(rb_eArgError, "invalid encoding name (NUL byte)");
    rb_to_encoding(self);
    if (rb_enc_find_index(RSTRING_PTR(name)) >= 0)
        rb_raise(rb_eArgError, "encoding %" PRIsVALUE " is already registered", name);
    if (RSTRING_LEN(name) > ENCODING_NAME_LONGEST)
        rb_raise(rb_eArgError, "invalid encoding name: %" PRIsVALUE, name);
    return refuse(count, arguments, self);
}

// The limits that Process.setrlimit names, as Linux has them.
VALUE refuse_limit(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 2, 3);
    const VALUE resource = arguments[0];
    if (const VALUE name = RB_SYMBOL_P(resource) ? rb_sym2str(resource) : rb_check_string_type(resource);
        !NIL_P(name)) {
        std::string_view read(RSTRING_PTR(name), RSTRING_LEN(name));
        if (read.starts_with("RLIMIT_"))
            read.remove_prefix(7);
        bool known = false;
        for (const std::string_view limit : {"AS", "CORE", "CPU", "DATA", "FSIZE", "MEMLOCK", "MSGQUEUE", "NICE",
                                             "NOFILE", "NPROC", "RSS", "RTPRIO", "RTTIME", "SIGPENDING", "STACK"})
            known = known || read == limit;
        if (!known)
            rb_raise(rb_eArgError, "invalid resource name: %" PRIsVALUE, name);
    } else if (NUM2INT(resource) < 0 || NUM2INT(resource) >= 16) {
        rb_syserr_fail(EINVAL, "setrlimit");
    }
    for (int index = 1; index < count; ++index) {
        const VALUE value = arguments[index];
        if (const VALUE name = RB_SYMBOL_P(value) ? rb_sym2str(value) : rb_check_string_type(value); !NIL_P(name)) {
            const std::string_view read(RSTRING_PTR(name), RSTRING_LEN(name));
            if (read != "INFINITY" && read != "SAVED_MAX" && read != "SAVED_CUR" && read != "RLIM_INFINITY" &&
                read != "RLIM_SAVED_MAX" && read != "RLIM_SAVED_CUR")
                rb_raise(rb_eArgError, "invalid resource value: %" PRIsVALUE, name);
        } else {
            NUM2ULONG(value);
        }
    }
    return refuse(count, arguments, self);
}

// What ENV's setenv and unsetenv would be given, and would fail on, as Ruby reads it. Each is converted into a value
// of its own, whose address no raise leaves behind.
VALUE env_text(VALUE text, const char* what) {
    const VALUE string = rb_str_to_str(text);
    if (memchr(RSTRING_PTR(string), '\0', RSTRING_LEN(string)))
        rb_raise(rb_eArgError, "bad environment variable %s: contains null byte", what);
    return string;
}

void check_env_pair(VALUE name, VALUE value) {
    if (NIL_P(value)) {
        env_text(name, "name");
        return;
    }
    const VALUE read_name = rb_str_to_str(name);
    const VALUE read_value = rb_str_to_str(value);
    env_text(read_name, "name");
    env_text(read_value, "value");
    const std::string_view read(RSTRING_PTR(read_name), RSTRING_LEN(read_name));
    if (read.empty() || read.find('=') != std::string_view::npos)
        rb_syserr_fail_str(EINVAL, rb_sprintf("setenv(%" PRIsVALUE ")", read_name));
}

// Whether the environment holds the value by the name, where nil is none: assigning it changes nothing. Both have
// been checked.
bool env_holds(VALUE name, VALUE value) {
    VALUE read_name = rb_str_to_str(name);
    const char* now = getenv(RSTRING_PTR(read_name));
    RB_GC_GUARD(read_name);
    if (NIL_P(value))
        return now == nullptr;
    const VALUE read_value = rb_str_to_str(value);
    return now && std::string_view(now) == std::string_view(RSTRING_PTR(read_value), RSTRING_LEN(read_value));
}

size_t env_size_now() {
    size_t size = 0;
    for (char** entry = environ; entry && *entry; ++entry)
        ++size;
    return size;
}

VALUE refuse_env_assignment(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 2, 2);
    check_env_pair(arguments[0], arguments[1]);
    if (env_holds(arguments[0], arguments[1]))
        return arguments[1];
    return refuse(count, arguments, self);
}

// What the name is not set to is deleted already: the block, if any, is given the name, as Ruby's deletion does.
VALUE refuse_env_deletion(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 1, 1);
    const VALUE name = env_text(arguments[0], "name");
    if (env_holds(name, Qnil))
        return rb_block_given_p() ? rb_yield(name) : Qnil;
    return refuse(count, arguments, self);
}

// ENV.clear and ENV.shift of an empty environment.
VALUE refuse_env_emptying(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 0, 0);
    if (env_size_now() == 0)
        return rb_frame_this_func() == rb_intern("clear") ? self : Qnil;
    return refuse(count, arguments, self);
}

int check_env_entry(VALUE name, VALUE value, VALUE changes) {
    check_env_pair(name, value);
    // Where a block would be given the value held and the new one, what it answers might change it.
    if (!env_holds(name, value) || (rb_block_given_p() && !env_holds(name, Qnil)))
        *reinterpret_cast<bool*>(changes) = true;
    return ST_CONTINUE;
}

// ENV.replace, and ENV.update and merge!, which change nothing given what the environment holds already.
VALUE refuse_env_hash(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 1, 1);
    const VALUE hash = rb_to_hash_type(arguments[0]);
    bool changes = false;
    rb_hash_foreach(hash, check_env_entry, reinterpret_cast<VALUE>(&changes));
    if (rb_frame_this_func() == rb_intern("replace") && env_size_now() != RHASH_SIZE(hash))
        changes = true;
    if (!changes)
        return self;
    return refuse(count, arguments, self);
}

// exec, spawn and system, Kernel's and Process's: the command, the environment and the options, read as Ruby reads
// them to start the process. Only system takes `exception:`.
VALUE refuse_command(int count, VALUE* arguments, VALUE self) {
    rb_execarg_new(count, arguments, true, rb_frame_this_func() == system_name);
    return refuse(count, arguments, self);
}

VALUE refuse_backquote(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 1, 1);
    VALUE command = arguments[0];
    StringValue(command);
    rb_execarg_new(1, &command, true, false);
    return refuse(count, arguments, self);
}

// IO.popen: an environment first and options last, a command, which "-" makes a fork, and a mode.
VALUE refuse_popen(int count, VALUE* arguments, VALUE self) {
    int plain = count;
    VALUE* given = arguments;
    VALUE options = Qnil, environment = Qnil;
    if (plain > 1 && !NIL_P(options = rb_check_hash_type(given[plain - 1])))
        --plain;
    if (plain > 1 && !NIL_P(environment = rb_check_hash_type(given[0]))) {
        --plain;
        ++given;
    }
    if (plain < 1 || plain > 2) {
        const int optioned = NIL_P(options) ? 0 : 1;
        rb_error_arity(plain + optioned, 1 + optioned, 2 + optioned);
    }
    VALUE command = given[0];
    VALUE read = Qnil;
    if (const VALUE words = rb_check_array_type(command); !NIL_P(words)) {
        VALUE copy = rb_ary_dup(words);
        read = rb_execarg_new(RARRAY_LENINT(copy), RARRAY_CONST_PTR(copy), false, false);
        RB_GC_GUARD(copy);
    } else if (StringValue(command); RSTRING_LEN(command) != 1 || RSTRING_PTR(command)[0] != '-') {
        read = rb_execarg_new(1, &command, true, false);
    }
    if (!NIL_P(read)) {
        if (!NIL_P(options))
            options = rb_execarg_extract_options(read, options);
        if (!NIL_P(environment))
            rb_execarg_setenv(read, environment);
    }
    VALUE mode = plain == 2 ? given[1] : Qnil;
    int open_flags = 0, mode_flags = 0;
    // The conversion's struct is declared inside rb_io_t, and C++ takes the name outside it for another.
    rb_io_t::rb_io_enc_t conversion;
    rb_io_extract_modeenc(&mode, nullptr, options, &open_flags, &mode_flags,
                          reinterpret_cast<rb_io_enc_t*>(&conversion));
    return refuse(count, arguments, self);
}

// Kernel's set_trace_func and Thread's: nil takes away a trace, of which there is none, and answers nil.
VALUE refuse_trace_func(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 1, 1);
    if (NIL_P(arguments[0]) && rb_frame_this_func() == rb_intern("set_trace_func"))
        return Qnil;
    if (!rb_obj_is_proc(arguments[0]))
        rb_raise(rb_eTypeError, "trace_func needs to be Proc");
    return refuse(count, arguments, self);
}

// trace_var with a nil command is untrace_var, which is left as Ruby has it: there are no traces to take away.
KeptMethod untrace_var = nullptr;

VALUE refuse_trace_var(int count, VALUE* arguments, VALUE self) {
    rb_check_arity(count, 1, 2);
    const VALUE command = count == 1 ? rb_block_proc() : arguments[1];
    if (NIL_P(command))
        return call_kept(self, untrace_var, count, arguments);
    rb_to_id(arguments[0]);
    return refuse(count, arguments, self);
}

using Refusal = VALUE (*)(int, VALUE*, VALUE);

// The refusals that read their arguments, by the module or object they are bound in and name.
struct CheckedDoor {
    const char* owner;
    bool singleton;
    const char* name;
    Refusal refusal;
};
constexpr CheckedDoor CHECKED_DOORS[] = {
    {"GC", true, "auto_compact=", refuse_on},
    {"Random", true, "srand", refuse_seed},
    {"Random", true, "seed", refuse_without_arguments},
    {"Thread", true, "ignore_deadlock=", refuse_on},
    {"Module", false, "autoload", refuse_autoload},
    {"ARGF", true, "lineno=", refuse_int},
    {"ARGF", true, "inplace_mode=", refuse_inplace_mode},
    {"ARGF", true, "binmode", refuse_without_arguments},
    {"ARGF", true, "set_encoding", refuse_encodings},
    {"Encoding", false, "replicate", refuse_replica},
    {"ENV", true, "[]=", refuse_env_assignment},
    {"ENV", true, "store", refuse_env_assignment},
    {"ENV", true, "delete", refuse_env_deletion},
    {"ENV", true, "clear", refuse_env_emptying},
    {"ENV", true, "shift", refuse_env_emptying},
    {"ENV", true, "replace", refuse_env_hash},
    {"ENV", true, "update", refuse_env_hash},
    {"ENV", true, "merge!", refuse_env_hash},
};

VALUE door_owner(const char* owner) {
    // ENV and ARGF are objects of their own, and no modules.
    const bool object = std::string_view(owner) == "ENV" || std::string_view(owner) == "ARGF";
    return object ? rb_const_get(rb_cObject, rb_intern(owner)) : rb_path2class(owner);
}

void close_checked_doors() {
    for (const auto& [owner, singleton, name, refusal] : CHECKED_DOORS)
        if (singleton)
            rb_define_singleton_method(door_owner(owner), name, refusal, -1);
        else
            rb_define_method(door_owner(owner), name, refusal, -1);
    untrace_var = kept_method(rb_mKernel, "untrace_var");
    for (const char* name : {"exec", "spawn", "system"}) {
        rb_define_global_function(name, refuse_command, -1);
        if (std::string_view(name) != "system")
            rb_define_module_function(rb_mProcess, name, refuse_command, -1);
    }
    rb_define_global_function("`", refuse_backquote, -1);
    rb_define_singleton_method(rb_cIO, "popen", refuse_popen, -1);
    rb_define_global_function("set_trace_func", refuse_trace_func, -1);
    rb_define_global_function("trace_var", refuse_trace_var, -1);
    for (const char* name : {"set_trace_func", "add_trace_func"})
        rb_define_method(rb_cThread, name, refuse_trace_func, -1);
    rb_define_global_function("srand", refuse_seed, -1);
    rb_define_global_function("autoload", refuse_autoload, -1);
    rb_define_module_function(rb_mProcess, "setrlimit", refuse_limit, -1);
    rb_define_module_function(rb_mProcess, "setproctitle", refuse_title, -1);
}

} // namespace

void refuse_to_freeze(VALUE shared) {
    if (kept_unfrozen == MOST_KEPT_UNFROZEN)
        rb_raise(rb_eRuntimeError, "no more than %zu objects are kept unfrozen", MOST_KEPT_UNFROZEN);
    rb_gc_register_address(&shared_top_level[kept_unfrozen]);
    shared_top_level[kept_unfrozen++] = shared;
}

// What a process may do and a task of this system may not, since each ends the machine and not a program. Compaction
// guards the pages it moves objects from and resumes from the fault, where a touched guard is a stack overflow here
// and never resumed, and mprotect drops what such a page held. A ractor's wait blocks on a lock that nobody can
// release. `syscall` reaches the kernel behind the C library's back, `IO#ioctl` has it write where an Integer points,
// a binary instruction sequence is run unchecked, and there are no other processes to start. A fiber scheduler is the
// thread's, which every task shares, and a trace the whole interpreter's: their hooks would run in every task's code,
// the system's included, and could raise there. Each is answered as CRuby answers what its platform lacks:
// NotImplementedError "compact() function is unimplemented on this machine", and `respond_to?` false.
//
// What Ruby keeps for the whole process is every task's, since they share the interpreter; what a program may set of it
// is kept for each program in Settings. The rest is closed: the seed of the default generator of random numbers, set
// or read (from it one program would foretell another's rand), whether the one thread ignores a deadlock, which would
// leave a task waiting for ever, the process's limits, and the environment, whose TZ would move every program's clock.
// Compaction is never switched on. Each of them answers where it would change nothing.
// The process's title would be written over the strings that the interpreter was started with. ARGF is every
// program's, though each has an ARGV of its own (see Settings), and Ruby's own stays empty and frozen for the system's
// code: so ARGF's count of lines, its in-place mode, its binary mode and its encodings are not a program's to set. An
// autoload is of a file, and there are none: it would only tell the next program what this one named. Each of these
// reads its arguments first, as Ruby does: see CHECKED_DOORS, and the commands and traces beside them.
void close_doors() {
    enum class Side { SINGLETON, PUBLIC, PRIVATE, MODULE_FUNCTION, KERNEL_FUNCTION };
    struct Door {
        const char* owner;
        Side side;
        std::initializer_list<const char*> names;
    };
    static const Door DOORS[] = {
        {"GC", Side::SINGLETON, {"compact", "verify_compaction_references"}},
        {"Ractor", Side::SINGLETON, {"receive", "recv", "receive_if", "yield", "select"}},
        {"Ractor", Side::PUBLIC, {"take"}},
        {"Ractor", Side::PRIVATE, {"receive", "recv", "receive_if"}},
        {"RubyVM::InstructionSequence", Side::SINGLETON, {"load_from_binary", "load_from_binary_extra_data"}},
        {"Kernel", Side::KERNEL_FUNCTION, {"syscall", "fork"}},
        {"Process", Side::MODULE_FUNCTION, {"fork", "_fork", "daemon"}},
        {"IO", Side::PUBLIC, {"ioctl"}},
        {"Fiber", Side::SINGLETON, {"set_scheduler"}},
        {"TracePoint", Side::SINGLETON, {"trace"}},
        {"TracePoint", Side::PUBLIC, {"enable"}},
    };
    rb_obj_freeze(rb_get_argv());
    attached = rb_intern("__attached__");
    system_name = rb_intern("system");
    keep_top_level_unfrozen();
    rb_define_method(rb_cString, "crypt", crypt_within_limits, 1);
    for (const auto& [owner, side, names] : DOORS) {
        const VALUE module = door_owner(owner);
        for (const char* name : names)
            switch (side) {
            case Side::SINGLETON: rb_define_singleton_method(module, name, rb_f_notimplement, -1); break;
            case Side::PUBLIC: rb_define_method(module, name, rb_f_notimplement, -1); break;
            case Side::PRIVATE: rb_define_private_method(module, name, rb_f_notimplement, -1); break;
            case Side::MODULE_FUNCTION: rb_define_module_function(module, name, rb_f_notimplement, -1); break;
            case Side::KERNEL_FUNCTION: rb_define_global_function(name, rb_f_notimplement, -1); break;
            }
    }
    close_checked_doors();
    close_picked_deletions();
    close_shared_objects();
}

} // namespace Tessarine
