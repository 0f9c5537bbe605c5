# quarnel_manual_dependencies(document out_var [XINCLUDE])
#
# Sets out_var to the local files that a DocBook document pulls in through
# external entity declarations, followed through the included files in turn:
#   <!ENTITY chapter SYSTEM "chapter.docbook">
#   <!ENTITY % entities PUBLIC "-//Example//ENTITIES Example//EN" "entities.ent">
# With XINCLUDE, also those that its XInclude elements name, whatever their
# prefix, and the files that those pull in in turn:
#   <xi:include href="chapter.docbook"/>
#   <xi:include href="example.c" parse="text"/>   (not read any further)
# Relative system identifiers and hrefs are taken from the directory of the
# file that holds them, as the parser does. Unparsed entities (NDATA), URLs
# and files that do not exist are left out; so is the DTD, which comes from
# the resource tree through the catalogs. A declaration or an inclusion
# inside a comment still counts: one extra dependency is harmless, a missing
# one is not.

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

# The file that one XInclude element names, with "text" in parse_var when
# it is included as text; nothing for an inclusion of the including file
# itself (no href) or of a URL.
function(_quarnel_xinclude_href element out_var parse_var)
    set(${out_var} "" PARENT_SCOPE)
    set(${parse_var} "xml" PARENT_SCOPE)
    if(NOT element MATCHES "${_quarnel_ws}href${_quarnel_ws}*=${_quarnel_ws}*${_quarnel_literal}")
        return()
    endif()
    set(literal "${CMAKE_MATCH_1}")
    string(LENGTH "${literal}" length)
    math(EXPR length "${length} - 2")
    string(SUBSTRING "${literal}" 1 ${length} href)
    if(href MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:" OR href STREQUAL "")
        return()
    endif()
    if(element MATCHES "${_quarnel_ws}parse${_quarnel_ws}*=${_quarnel_ws}*(\"text\"|'text')")
        set(${parse_var} "text" PARENT_SCOPE)
    endif()
    set(${out_var} "${href}" PARENT_SCOPE)
endfunction()

# The entity system identifiers of text, and with xinclude the hrefs of
# its XInclude elements, each followed by "xml" or "text": how the file it
# names is read.
function(_quarnel_references text xinclude out_var)
    set(references "")
    string(REGEX MATCHALL "<!ENTITY[^>]*>" declarations "${text}")
    foreach(declaration IN LISTS declarations)
        _quarnel_entity_system_id("${declaration}" system_id)
        if(NOT system_id STREQUAL "")
            list(APPEND references "${system_id}" xml)
        endif()
    endforeach()
    if(xinclude)
        string(REGEX MATCHALL "<([A-Za-z_][A-Za-z0-9_.-]*:)?include${_quarnel_ws}[^>]*>" elements "${text}")
        foreach(element IN LISTS elements)
            _quarnel_xinclude_href("${element}" href parse)
            if(NOT href STREQUAL "")
                list(APPEND references "${href}" ${parse})
            endif()
        endforeach()
    endif()
    set(${out_var} "${references}" PARENT_SCOPE)
endfunction()

function(quarnel_manual_dependencies document out_var)
    cmake_parse_arguments(PARSE_ARGV 2 arg "XINCLUDE" "" "")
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
        _quarnel_references("${text}" "${arg_XINCLUDE}" references)
        while(references)
            list(POP_FRONT references reference parse)
            get_filename_component(included "${reference}" ABSOLUTE BASE_DIR "${dir}")
            if(NOT EXISTS "${included}" OR IS_DIRECTORY "${included}" OR included IN_LIST seen)
                continue()
            endif()
            list(APPEND seen "${included}")
            list(APPEND found "${included}")
            if(parse STREQUAL "xml")
                list(APPEND pending "${included}")
            endif()
        endwhile()
    endwhile()
    set(${out_var} "${found}" PARENT_SCOPE)
endfunction()
