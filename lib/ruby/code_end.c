#include "lib/ruby/code_end.h"

#include "internal.h"
#include "internal/array.h"
#include "internal/parse.h"
#include "node.h"

struct parse {
    VALUE source;
    VALUE verbose;
    long end;
};

static VALUE parse_for_end(VALUE data) {
    struct parse* const parse = (struct parse*)data;
    VALUE parser = rb_parser_new();
    // Not as the main script, whose errors the parser writes out: they are the build's to tell.
    rb_parser_set_context(parser, 0, FALSE);
    rb_parser_keep_script_lines(parser);
    rb_ast_t* const ast = rb_parser_compile_string_path(parser, rb_str_new_cstr("(live)"), parse->source, 1);
    const VALUE lines = ast->body.script_lines;
    const int parsed = ast->body.root != NULL;
    if (!parsed)
        parse->end = -2;
    else if (RTEST(rb_parser_end_seen_p(parser)) && RB_TYPE_P(lines, T_ARRAY)) {
        // The last line that the parser read is the one that ends the code.
        parse->end = 0;
        for (long index = 0; index + 1 < RARRAY_LEN(lines); ++index)
            parse->end += RSTRING_LEN(RARRAY_AREF(lines, index));
    }
    rb_ast_dispose(ast);
    if (!parsed)
        rb_set_errinfo(Qnil);
    RB_GC_GUARD(parser);
    return Qnil;
}

static VALUE put_back_verbose(VALUE data) {
    ruby_verbose = ((struct parse*)data)->verbose;
    return Qnil;
}

long code_end(VALUE source) {
    struct parse parse = {source, ruby_verbose, -1};
    ruby_verbose = Qnil;
    rb_ensure(parse_for_end, (VALUE)&parse, put_back_verbose, (VALUE)&parse);
    return parse.end;
}
