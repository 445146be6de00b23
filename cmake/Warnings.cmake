# One place for the warning flags of every target of the project.
function(klv_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /utf-8 $<$<BOOL:${KLV_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE
            $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>
            $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<BOOL:${KLV_WERROR}>>:-Werror>)
    endif()
endfunction()
