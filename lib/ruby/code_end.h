#pragma once

#include <ruby.h>

// Where a source's code ends, as the parser finds it: built against the interpreter's own internal headers, like the
// queue of interrupts.
#ifdef __cplusplus
extern "C" {
#endif

// Where the line that ends the source's code begins, `__END__` on a line of its own, where the parser reads it as the
// end (so not one inside a heredoc, a string or `=begin`); -1 where it has none, and -2 where it does not parse. What
// the parser would warn of is left for the run of the code to tell.
long code_end(VALUE source);

#ifdef __cplusplus
}
#endif
