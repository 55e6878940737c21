// Ruby's encodings and transcoders, linked into the image. Ruby would load each from a file of its own the first time
// a string needs it, and until then an encoding is only declared, shown as "(autoload)"; here the same happens, the
// file's initialiser running where Ruby would have loaded the file. Nothing is added to $LOADED_FEATURES, which is
// frozen, so no program can require one of these itself: there is nothing to require.
#include <langinfo.h>
#include <ruby.h>
#include <stdbool.h>
#include <string.h>

#define ENCODING(name) void Init_##name(void);
#define TRANSCODER(name) void Init_trans_##name(void);
#include "built_in_encodings.h"
#undef ENCODING
#undef TRANSCODER

void Init_encdb(void);
void Init_transdb(void);
int __real_rb_require_internal_silent(VALUE feature);
char* __real_nl_langinfo(nl_item item);

struct BuiltIn {
    const char* feature;
    void (*initialise)(void);
    bool started;
};

static struct BuiltIn built_in[] = {
#define ENCODING(name) {"enc/" #name, Init_##name, false},
#define TRANSCODER(name) {"enc/trans/" #name, Init_trans_##name, false},
#include "built_in_encodings.h"
};

// Called as the interpreter starts: the names of every encoding, alias and transcoder, each still to be loaded.
void Init_enc(void) {
    Init_encdb();
    Init_transdb();
}

// The interpreter asks for "enc/euc_jp.so" as an encoding is first used, and for "enc/trans/japanese_euc" as a
// conversion is. Each initialiser runs once, as a file is loaded once, and registers what the names declared.
// Answers 1 as a require that loaded its file, 0 as one that found it loaded.
int __wrap_rb_require_internal_silent(VALUE feature) {
    const char* name = RSTRING_PTR(feature);
    long length = RSTRING_LEN(feature);
    if (length > 3 && memcmp(name + length - 3, ".so", 3) == 0)
        length -= 3;
    for (size_t index = 0; index < sizeof built_in / sizeof *built_in; ++index) {
        struct BuiltIn* library = &built_in[index];
        if (strlen(library->feature) != (size_t)length || memcmp(library->feature, name, (size_t)length) != 0)
            continue;
        if (library->started)
            return 0;
        library->started = true;
        library->initialise();
        return 1;
    }
    return __real_rb_require_internal_silent(feature);
}

// The system's text is UTF-8, and so is the locale's: Ruby's locale encoding, and the alias "locale", are UTF-8 as
// under a Linux of today, where the C library, with no locales to load, would say "ANSI_X3.4-1968".
char* __wrap_nl_langinfo(nl_item item) {
    return item == CODESET ? (char*)"UTF-8" : __real_nl_langinfo(item);
}
