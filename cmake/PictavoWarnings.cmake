# Warnings for our own targets: call pictavo_warnings(target).
function(pictavo_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
        -Wno-missing-field-initializers>
        $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
endfunction()
