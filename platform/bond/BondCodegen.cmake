# bond_codegen(TARGET <lib> SCHEMAS <file.bond>... [SERVICES <file.bond>...]
#              [IMPORT_DIRS <dir>...] [USING <NAME=C++TYPE>...])
#
# Runs bondc over SCHEMAS at build time and makes <lib>, an INTERFACE library
# whose include directory holds the generated NAME_types.h headers (and the
# NAME_reflection.h that include them) and which links the Bond runtime.
# Targets that link <lib> are built after the headers.
#
# SERVICES names those of SCHEMAS that declare services; bondc writes their
# NAME_services.h and NAME_services.cpp beside the headers, and the variable
# <lib>_SERVICE_SOURCES (set for the caller) lists the .cpp files, which a
# library of the RPC runtime compiles. A schema listed there without a service
# fails the build with a missing output.
function(bond_codegen)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "TARGET" "SCHEMAS;SERVICES;IMPORT_DIRS;USING")
  if(NOT ARG_TARGET OR NOT ARG_SCHEMAS)
    message(FATAL_ERROR "bond_codegen needs TARGET and SCHEMAS")
  endif()

  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_generated)
  set(schemas)
  set(headers)
  foreach(schema IN LISTS ARG_SCHEMAS)
    get_filename_component(schema ${schema} ABSOLUTE)
    get_filename_component(name ${schema} NAME_WE)
    list(APPEND schemas ${schema})
    list(APPEND headers ${out_dir}/${name}_types.h ${out_dir}/${name}_reflection.h)
  endforeach()

  set(service_sources)
  foreach(schema IN LISTS ARG_SERVICES)
    get_filename_component(name ${schema} NAME_WE)
    list(APPEND headers ${out_dir}/${name}_services.h)
    list(APPEND service_sources ${out_dir}/${name}_services.cpp)
  endforeach()
  set(${ARG_TARGET}_SERVICE_SOURCES ${service_sources} PARENT_SCOPE)

  # Imported schemas outside SCHEMAS change the output too; a file added
  # later is picked up when the importing schema changes to name it.
  set(arguments)
  set(imported)
  foreach(dir IN LISTS ARG_IMPORT_DIRS)
    get_filename_component(dir ${dir} ABSOLUTE)
    list(APPEND arguments --import-dir ${dir})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.bond)
    list(APPEND imported ${found})
  endforeach()
  foreach(mapping IN LISTS ARG_USING)
    list(APPEND arguments --using ${mapping})
  endforeach()

  add_custom_command(
    OUTPUT ${headers} ${service_sources}
    COMMAND bondc ${arguments} --output-dir ${out_dir} ${schemas}
    DEPENDS bondc ${schemas} ${imported}
    COMMENT "Compiling Bond schemas for ${ARG_TARGET}"
    VERBATIM)

  # Listing the headers as sources makes the interface library a build target
  # that runs the command, and every target linking it waits for that.
  add_library(${ARG_TARGET} INTERFACE ${headers})
  target_include_directories(${ARG_TARGET} INTERFACE ${out_dir})
  target_link_libraries(${ARG_TARGET} INTERFACE bond)
endfunction()
