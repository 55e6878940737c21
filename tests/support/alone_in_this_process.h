#pragma once

// Some of what a case sets up is held by the process for good, as a machine holds it until it is switched off: the
// lines that the log keeps, the encodings that the interpreter has loaded, what the system has defined in it. A case
// that needs these as a process starts them begins with
//
//     if (!alone_in_this_process())
//         return;
//
// True where this process has run no other case, so that the case runs here, as it does under ctest or a filter that
// names it. Otherwise the case runs again, alone, in a new process of the same test program, and fails where that one
// did not pass, with what it told; false then, and the case goes no further here.
bool alone_in_this_process();
