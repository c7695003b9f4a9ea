find_package(GTest REQUIRED)
include(GoogleTest)

# pictavo_add_test(NAME n SOURCES a.cpp... LIBS l... LABEL unit|integration|player|gui)
# Builds one GoogleTest binary and registers each test case with CTest under the label.
# Player and GUI binaries run as one CTest test each, so one browser or display start serves
# every case in the binary.
function(pictavo_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_LABEL STREQUAL "gui")
        # Window tests need a QApplication before the first test: their main makes one.
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock gui_test_main)
        set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
    else()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    endif()
    target_compile_definitions(${T_NAME} PRIVATE
        PICTAVO_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        PICTAVO_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    pictavo_warnings(${T_NAME})
    if(T_LABEL STREQUAL "player" OR T_LABEL STREQUAL "gui")
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        # Windows draw on Qt's offscreen platform; the web view's browser runs as root in CI.
        set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT 1800
            ENVIRONMENT "PICTAVO_APP_FOLDER=${PICTAVO_DATA_DIR};QT_QPA_PLATFORM=offscreen;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox;PICTAVO_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
    else()
        gtest_discover_tests(${T_NAME}
            DISCOVERY_MODE PRE_TEST
            PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "PICTAVO_APP_FOLDER=${PICTAVO_DATA_DIR}")
    endif()
endfunction()
