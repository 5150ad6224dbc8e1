# Modules and resources: shared libraries with a declared export list, resource scripts compiled by
# tools/orbrc into resource files, carried inside programs and libraries or standing alone.

# _orb_generate_exports(DEF OUT): writes the export table of a module from its export list.
#
# The list is a small .def file: an optional "LIBRARY name" line, then "EXPORTS" and one export per line,
#     name [@ordinal [NONAME]] [DATA]
# ';' starts a comment. Exports without an ordinal get the lowest ones not taken. NONAME exports are found
# by ordinal only; DATA exports are objects, not functions. The table is generated when CMake configures
# and again whenever the list changes.
function(_orb_generate_exports def out)
    file(READ ${def} text)
    string(REGEX REPLACE ";[^\n]*" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(line_number 0)
    set(in_exports FALSE)
    set(names "")
    set(used_ordinals "")
    foreach(line IN LISTS lines)
        math(EXPR line_number "${line_number} + 1")
        string(STRIP "${line}" line)
        if(line STREQUAL "")
            continue()
        endif()
        if(line MATCHES "^LIBRARY([ \t]|$)")
            continue()
        endif()
        if(line STREQUAL "EXPORTS")
            set(in_exports TRUE)
            continue()
        endif()
        if(NOT in_exports)
            message(FATAL_ERROR "${def}:${line_number}: expected LIBRARY or EXPORTS, found \"${line}\"")
        endif()
        if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)([ \t]+@([0-9]+))?([ \t]+NONAME)?([ \t]+DATA)?$")
            message(FATAL_ERROR "${def}:${line_number}: not an export: \"${line}\" (name [@ordinal [NONAME]] [DATA])")
        endif()
        set(name ${CMAKE_MATCH_1})
        set(ordinal "${CMAKE_MATCH_3}")
        set(noname "${CMAKE_MATCH_4}")
        set(data "${CMAKE_MATCH_5}")
        if(name IN_LIST names)
            message(FATAL_ERROR "${def}:${line_number}: ${name} is exported twice")
        endif()
        if(NOT ordinal STREQUAL "")
            if(ordinal LESS 1 OR ordinal GREATER 65535)
                message(FATAL_ERROR "${def}:${line_number}: ordinal ${ordinal} is not between 1 and 65535")
            endif()
            if(ordinal IN_LIST used_ordinals)
                message(FATAL_ERROR "${def}:${line_number}: ordinal ${ordinal} is given twice")
            endif()
            list(APPEND used_ordinals ${ordinal})
        elseif(NOT noname STREQUAL "")
            message(FATAL_ERROR "${def}:${line_number}: NONAME needs an ordinal")
        endif()
        list(APPEND names ${name})
        set(ordinal_of_${name} "${ordinal}")
        set(noname_of_${name} "${noname}")
        set(data_of_${name} "${data}")
    endforeach()

    set(next 1)
    set(declarations "")
    set(entries "")
    list(LENGTH names count)
    foreach(name IN LISTS names)
        set(ordinal "${ordinal_of_${name}}")
        if(ordinal STREQUAL "")
            while(next IN_LIST used_ordinals)
                math(EXPR next "${next} + 1")
            endwhile()
            set(ordinal ${next})
            list(APPEND used_ordinals ${ordinal})
        endif()
        if(data_of_${name} STREQUAL "")
            string(APPEND declarations "void ${name}();\n")
        else()
            string(APPEND declarations "extern char ${name}[];\n")
        endif()
        if(noname_of_${name} STREQUAL "")
            set(quoted "\"${name}\"")
        else()
            set(quoted "nullptr")
        endif()
        string(APPEND entries "    {${quoted}, ${ordinal}, reinterpret_cast<void*>(&${name})},\n")
    endforeach()

    set(content "// Generated from ${def}: the module's exports by name and ordinal.\n")
    string(APPEND content "#include \"host/base/module/ExportTable.h\"\n\n")
    if(count GREATER 0)
        string(APPEND content "extern \"C\" {\n${declarations}}\n\n")
        string(APPEND content "namespace {\nconst host::ModuleExport kExports[] = {\n${entries}};\n} // namespace\n\n")
        set(table "kExports")
    else()
        set(table "nullptr")
    endif()
    string(APPEND content "extern \"C\" {\n__attribute__((visibility(\"default\"))) extern const host::ModuleExportTable OrbModuleExports;\n}\n")
    string(APPEND content "const host::ModuleExportTable OrbModuleExports = {host::kExportTableVersion, ${count}, ${table}};\n")
    file(CONFIGURE OUTPUT ${out} CONTENT "${content}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
endfunction()

# _orb_split_module_name(NAME BASE_VAR SUFFIX_VAR): "TWAPI.DLL" -> "TWAPI" and ".DLL".
function(_orb_split_module_name name base_var suffix_var)
    if(name MATCHES "^(.*)(\\.[^.]*)$")
        set(${base_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        set(${suffix_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
    else()
        set(${base_var} "${name}" PARENT_SCOPE)
        set(${suffix_var} "" PARENT_SCOPE)
    endif()
endfunction()

# orb_resource_file(OUT_VAR SCRIPT file.rc [INCLUDES dir...]): compiles a resource script into a
# resource file in the current binary folder and answers its path. The script's #include files and
# the files it names are dependencies (orbrc writes them into a depfile).
function(orb_resource_file out_var)
    cmake_parse_arguments(R "" "SCRIPT;OUTPUT" "INCLUDES" ${ARGN})
    get_filename_component(script ${R_SCRIPT} ABSOLUTE)
    get_filename_component(stem ${script} NAME_WE)
    if(R_OUTPUT)
        set(output ${R_OUTPUT})
    else()
        set(output ${CMAKE_CURRENT_BINARY_DIR}/${stem}.res)
    endif()
    set(include_options "")
    foreach(dir IN LISTS R_INCLUDES)
        get_filename_component(dir ${dir} ABSOLUTE)
        list(APPEND include_options -I ${dir})
    endforeach()
    add_custom_command(
        OUTPUT ${output}
        COMMAND $<TARGET_FILE:orbrc> ${include_options} --depfile ${output}.d -o ${output} ${script}
        DEPENDS ${script} orbrc
        DEPFILE ${output}.d
        COMMENT "orbrc ${stem}"
        VERBATIM)
    set(${out_var} ${output} PARENT_SCOPE)
endfunction()

# orb_resources(TARGET SCRIPT file.rc [INCLUDES dir...]): compiles the script and carries the
# resources inside the target's file (section .orbrsrc), where they are read without loading it.
function(orb_resources target)
    cmake_parse_arguments(R "" "SCRIPT" "INCLUDES" ${ARGN})
    get_filename_component(stem ${R_SCRIPT} NAME_WE)
    orb_resource_file(resources SCRIPT ${R_SCRIPT} INCLUDES ${R_INCLUDES}
                      OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}.res)
    set(carrier ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_resources.cpp)
    file(CONFIGURE OUTPUT ${carrier} CONTENT
         "// Generated: carries ${stem}'s resources in the file, not in memory.\n__asm__(\".pushsection .orbrsrc,\\\"\\\",@progbits\\n.incbin \\\"${resources}\\\"\\n.popsection\\n\");\n")
    target_sources(${target} PRIVATE ${carrier})
    # The target may live in another folder: its folder sees the property, and a target of this
    # folder builds the resource file first.
    set_source_files_properties(${carrier} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS ${resources})
    add_custom_target(${target}_${stem}_res DEPENDS ${resources})
    add_dependencies(${target} ${target}_${stem}_res)
endfunction()

# orb_resource_library(TARGET NAME "ORBRES.DLL" SCRIPT file.rc [INCLUDES dir...] [DIRECTORY dir]):
# a resource-only library: the plain resource file named NAME, in DIRECTORY (default: the current
# binary folder). The target's property ORB_FILE holds its path.
function(orb_resource_library target)
    cmake_parse_arguments(R "" "NAME;SCRIPT;DIRECTORY" "INCLUDES" ${ARGN})
    if(NOT R_DIRECTORY)
        set(R_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    orb_resource_file(resources SCRIPT ${R_SCRIPT} INCLUDES ${R_INCLUDES} OUTPUT ${R_DIRECTORY}/${R_NAME})
    add_custom_target(${target} ALL DEPENDS ${resources})
    set_target_properties(${target} PROPERTIES ORB_FILE ${resources})
endfunction()

# orb_module(TARGET NAME "TWAPI.DLL" DEF exports.def SOURCES src... [LIBS lib...] [RESOURCES file.rc]
#            [INCLUDES dir...]): a shared library module whose file is named NAME, with the export
# table of its .def list (see _orb_generate_exports) and, optionally, its resources.
function(orb_module target)
    cmake_parse_arguments(M "" "NAME;DEF;RESOURCES" "SOURCES;LIBS;INCLUDES" ${ARGN})
    get_filename_component(def ${M_DEF} ABSOLUTE)
    set(table ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.cpp)
    _orb_generate_exports(${def} ${table})
    add_library(${target} SHARED ${M_SOURCES} ${table})
    target_link_libraries(${target} PRIVATE host_base ${M_LIBS})
    _orb_split_module_name(${M_NAME} base suffix)
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME "${base}" SUFFIX "${suffix}")
    if(M_RESOURCES)
        orb_resources(${target} SCRIPT ${M_RESOURCES} INCLUDES ${M_INCLUDES})
    endif()
endfunction()
