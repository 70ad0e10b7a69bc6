# Fails unless the module's dynamic symbol table defines exactly one symbol:
# the entry record the host looks for.
execute_process(COMMAND nm -D --defined-only ${MODULE}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REGEX REPLACE "[0-9a-fA-F]+ [A-Za-z] " "" names "${symbols}")
# A fuzz build's coverage instrumentation makes the linker export the bounds
# of its counter sections; they are the toolchain's, not the module's.
string(REGEX REPLACE "__(start|stop)___sancov_[a-z]+\n?" "" names "${names}")
string(STRIP "${names}" names)
if(NOT names STREQUAL "fea_project_manager")
  message(FATAL_ERROR "expected only fea_project_manager, found:\n${names}")
endif()
