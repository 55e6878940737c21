# velmar_embed(<target> <file>...)
#
# Puts files, written or generated, into the target's read-only data. For prelude.rb, the header
# "<folder>/embedded.h" declares the std::string_view Embedded::PRELUDE_RB. Call it once for a folder.
function(velmar_embed target)
    set(declarations "")
    foreach(file IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH file)
        cmake_path(GET file FILENAME name)
        string(MAKE_C_IDENTIFIER ${name} name)
        string(TOUPPER ${name} constant)
        set(symbol embedded_${target}_${name})

        set(source ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.S)
        file(CONFIGURE OUTPUT ${source} CONTENT [[
    .section .rodata
    .globl @symbol@, @symbol@_end
    .balign 16
@symbol@:
    .incbin "@file@"
@symbol@_end:
    .section .note.GNU-stack, "", @progbits
]] @ONLY)
        set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${file})
        target_sources(${target} PRIVATE ${source})
        string(APPEND declarations "extern \"C\" const char ${symbol}[], ${symbol}_end[];\n"
               "static const std::string_view ${constant}{${symbol}, ${symbol}_end};\n")
    endforeach()
    file(CONFIGURE OUTPUT embedded.h CONTENT
         "#pragma once\n\n#include <string_view>\n\nnamespace Embedded {\n${declarations}}\n")
endfunction()
