# quarnel_manual_dependencies(document out_var)
#
# Sets out_var to the local files that a DocBook document pulls in through
# external entity declarations, followed through the included files in turn:
#   <!ENTITY chapter SYSTEM "chapter.docbook">
#   <!ENTITY % entities PUBLIC "-//Example//ENTITIES Example//EN" "entities.ent">
# Relative system identifiers are taken from the directory of the file that
# declares them, as the parser does. Unparsed entities (NDATA), URLs and
# files that do not exist are left out; so is the DTD, which comes from the
# resource tree through the catalogs. A declaration inside a comment still
# counts: one extra dependency is harmless, a missing one is not.

include_guard(GLOBAL)

set(_quarnel_ws "[ \t\r\n]")
set(_quarnel_literal "(\"[^\"]*\"|'[^']*')")
set(_quarnel_entity_regex
    "^<!ENTITY${_quarnel_ws}+(%${_quarnel_ws}+)?[^ \t\r\n]+${_quarnel_ws}+(SYSTEM|PUBLIC${_quarnel_ws}+${_quarnel_literal})${_quarnel_ws}+${_quarnel_literal}")

# The system identifier of one declaration, or nothing when it names no
# parsed local file.
function(_quarnel_entity_system_id declaration out_var)
    set(${out_var} "" PARENT_SCOPE)
    if(NOT declaration MATCHES "${_quarnel_entity_regex}")
        return()
    endif()
    set(literal "${CMAKE_MATCH_4}")
    string(LENGTH "${literal}" length)
    math(EXPR length "${length} - 2")
    string(SUBSTRING "${literal}" 1 ${length} system_id)
    if(declaration MATCHES "${_quarnel_ws}NDATA${_quarnel_ws}")
        return()
    endif()
    if(system_id MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:" OR system_id STREQUAL "")
        return()
    endif()
    set(${out_var} "${system_id}" PARENT_SCOPE)
endfunction()

function(quarnel_manual_dependencies document out_var)
    get_filename_component(document "${document}" ABSOLUTE)
    set(pending "${document}")
    set(seen "${document}")
    set(found "")
    while(pending)
        list(GET pending 0 file)
        list(REMOVE_AT pending 0)
        get_filename_component(dir "${file}" DIRECTORY)
        file(READ "${file}" text)
        # Semicolons would split the text into list items.
        string(REPLACE ";" " " text "${text}")
        string(REGEX MATCHALL "<!ENTITY[^>]*>" declarations "${text}")
        foreach(declaration IN LISTS declarations)
            _quarnel_entity_system_id("${declaration}" system_id)
            if(system_id STREQUAL "")
                continue()
            endif()
            get_filename_component(included "${system_id}" ABSOLUTE BASE_DIR "${dir}")
            if(NOT EXISTS "${included}" OR IS_DIRECTORY "${included}" OR included IN_LIST seen)
                continue()
            endif()
            list(APPEND seen "${included}")
            list(APPEND found "${included}")
            list(APPEND pending "${included}")
        endforeach()
    endwhile()
    set(${out_var} "${found}" PARENT_SCOPE)
endfunction()
