# pictavo_add_fuzzers(GROUP g SOURCE Fuzzer.cpp SEEDS seed_tool NAMES a b... LIBS l...
#                     [DICT words.dict])
# One libFuzzer target per name, fuzz_<name>, built from SOURCE with FUZZ_ENTRY set to the
# name's position (1, 2...). The seed tool (an executable target) is run as
# `seed_tool <folder>` and must write <folder>/<name>/ for every name. The custom target
# GROUP builds them all, and the target "fuzzers" every group; CTest runs each fuzzer for
# PICTAVO_FUZZ_SECONDS under the label "fuzz".
set(PICTAVO_FUZZ_SECONDS 10 CACHE STRING "Seconds each fuzzer runs under CTest")

# Adds a group of fuzzers to the target that builds them all.
function(pictavo_add_fuzzer_group group)
    if(NOT TARGET fuzzers)
        add_custom_target(fuzzers)
    endif()
    add_dependencies(fuzzers ${group})
endfunction()

function(pictavo_add_fuzzers)
    cmake_parse_arguments(F "" "GROUP;SOURCE;SEEDS;DICT" "NAMES;LIBS" ${ARGN})
    set(dict_option "")
    if(F_DICT)
        set(dict_option "-dict=${CMAKE_CURRENT_SOURCE_DIR}/${F_DICT}")
    endif()
    set(seed_root ${CMAKE_BINARY_DIR}/fuzz-seeds/${F_GROUP})
    add_test(NAME ${F_SEEDS} COMMAND ${F_SEEDS} ${seed_root})
    set_tests_properties(${F_SEEDS} PROPERTIES LABELS fuzz FIXTURES_SETUP ${F_SEEDS})
    add_custom_target(${F_GROUP})
    add_dependencies(${F_GROUP} ${F_SEEDS})
    pictavo_add_fuzzer_group(${F_GROUP})
    set(entry 0)
    foreach(name IN LISTS F_NAMES)
        math(EXPR entry "${entry} + 1")
        set(target fuzz_${name})
        add_executable(${target} ${F_SOURCE})
        target_compile_definitions(${target} PRIVATE FUZZ_ENTRY=${entry})
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${target} PRIVATE ${F_LIBS})
        pictavo_warnings(${target})
        add_dependencies(${F_GROUP} ${target})
        # Each run works on its own copy of the seeds, so parallel runs share no corpus.
        add_test(NAME ${target}
                 COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && cp \"$2\"/* \"$1\"/ && exec \"$0\" -max_total_time=${PICTAVO_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${dict_option} \"$1\""
                     $<TARGET_FILE:${target}> ${CMAKE_BINARY_DIR}/fuzz-corpus/${name}
                     ${seed_root}/${name})
        set_tests_properties(${target} PROPERTIES LABELS fuzz FIXTURES_REQUIRED ${F_SEEDS}
                             TIMEOUT 300)
    endforeach()
endfunction()
