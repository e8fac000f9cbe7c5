# vexlo_add_test(NAME name SOURCES a.cpp ... LIBS lib ... LABELS label ... [GUI])
# Builds a QtTest executable into tests/bin and registers it with CTest.
function(vexlo_add_test)
    cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VEXLO_TEST_BIN_DIR})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    # In the C locale: texts are compared as written, whatever the machine's language.
    set(env "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=;LC_MESSAGES=;LANGUAGE=")
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
