#pragma once

// What a test needs to see of Ruby before the system has defined anything in it: evaluates the source, at the top
// level. False where it raised.
#ifdef __cplusplus
extern "C" {
#endif

int evaluate_before_the_system(const char* source);

#ifdef __cplusplus
}
#endif
