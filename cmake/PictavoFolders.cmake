# pictavo_add_subfolders(): adds every direct subfolder of the current source folder that has a
# CMakeLists.txt, so a new target folder needs no edit of its parent.
function(pictavo_add_subfolders)
    file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(folder IN LISTS folders)
        if(EXISTS ${folder}/CMakeLists.txt)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()

# pictavo_copy_into_data(TARGET name FOLDER sub FILES f...): a target that copies the files into
# the program folder's sub/ folder whenever one of them changes.
function(pictavo_copy_into_data)
    cmake_parse_arguments(C "" "TARGET;FOLDER" "FILES" ${ARGN})
    set(outputs)
    foreach(file IN LISTS C_FILES)
        get_filename_component(name ${file} NAME)
        set(out ${PICTAVO_DATA_DIR}/${C_FOLDER}/${name})
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${out}
            DEPENDS ${file}
            COMMENT "${C_FOLDER}/${name}")
        list(APPEND outputs ${out})
    endforeach()
    add_custom_target(${C_TARGET} ALL DEPENDS ${outputs})
endfunction()
