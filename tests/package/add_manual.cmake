# A consumer project renders its manual with quarnel_add_manual(): the pages
# and the cache are made and installed, a change of a file the document
# includes renders again, and so does removing an include, a build with
# nothing changed does not, and a manual that does not validate fails the
# build. The same for a manual split with XIncludes, also included as text.
#   -DSTAGE -DWORK -DGENERATOR -DMAKE_PROGRAM -DCXX_COMPILER
include(${CMAKE_CURRENT_LIST_DIR}/PackageTestSupport.cmake)

set(source "${WORK}/source")
set(build "${WORK}/build")
file(REMOVE_RECURSE "${WORK}")
file(COPY "${CMAKE_CURRENT_LIST_DIR}/consumer-manual/" DESTINATION "${source}")

# The manual is the handbook unless another one is named.
function(expect_rendering out expected)
    set(manual handbook)
    if(ARGN)
        set(manual ${ARGN})
    endif()
    string(FIND "${out}" "Rendering the manual ${manual} into" at)
    if(expected AND at EQUAL -1)
        message(FATAL_ERROR "The manual was not rendered again:\n${out}")
    elseif(NOT expected AND NOT at EQUAL -1)
        message(FATAL_ERROR "The manual was rendered again with nothing changed:\n${out}")
    endif()
endfunction()

function(expect_page_contains page text)
    set(manual handbook)
    if(ARGN)
        set(manual ${ARGN})
    endif()
    file(READ "${build}/${manual}/${page}" html)
    string(FIND "${html}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${page} lacks ${text}")
    endif()
endfunction()

configure_consumer("${source}" "${build}")
build_consumer("${build}" out)
expect_rendering("${out}" TRUE)
foreach(page index.html introduction.html using.html options.html)
    require_file("${build}/handbook/${page}")
endforeach()
expect_page_contains(options.html marker-before)
require_file("${build}/handbook.cache.xz")

build_consumer("${build}" out)
expect_rendering("${out}" FALSE)

# The pause keeps a new time stamp apart from the last run's on file
# systems with coarse time stamps.
function(edit file from to)
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
    file(READ "${source}/manual/${file}" text)
    string(REPLACE "${from}" "${to}" text "${text}")
    file(WRITE "${source}/manual/${file}" "${text}")
endfunction()

# A file two levels down (declared in a parameter entity's file) changes.
edit(chapters/options.docbook marker-before marker-after)
build_consumer("${build}" out)
expect_rendering("${out}" TRUE)
expect_page_contains(options.html marker-after)
build_consumer("${build}" out)
expect_rendering("${out}" FALSE)

# The section is dropped and its file removed: rendered once, then at rest.
edit(chapters/using.docbook "&options;" "")
edit(words.ent "<!ENTITY options SYSTEM \"chapters/options.docbook\">" "")
file(REMOVE "${source}/manual/chapters/options.docbook")
build_consumer("${build}" out)
expect_rendering("${out}" TRUE)
if(EXISTS "${build}/handbook/options.html")
    message(FATAL_ERROR "The page of a removed section is still there")
endif()
build_consumer("${build}" out)
expect_rendering("${out}" FALSE)

# The split manual: its pages hold what the included files say, and a
# change of one two levels down, or of a file included as text, renders it
# again, and the handbook not.
foreach(page index.html starting.html details.html)
    require_file("${build}/split/${page}")
endforeach()
expect_page_contains(starting.html example-before split)
expect_page_contains(details.html detail-before split)
edit(../split/chapters/sections/details.docbook detail-before detail-after)
build_consumer("${build}" out)
expect_rendering("${out}" TRUE split)
expect_rendering("${out}" FALSE)
expect_page_contains(details.html detail-after split)
edit(../split/examples/start.sh example-before example-after)
build_consumer("${build}" out)
expect_rendering("${out}" TRUE split)
expect_page_contains(starting.html example-after split)
build_consumer("${build}" out)
expect_rendering("${out}" FALSE split)

run_or_fail("" ${CMAKE_COMMAND} --install "${build}" --prefix "${WORK}/installed")
require_file("${WORK}/installed/share/doc/QuarnelManualConsumer/handbook/index.html")
require_file("${WORK}/installed/share/doc/QuarnelManualConsumer/handbook/using.html")
require_file("${WORK}/installed/share/handbook/handbook.cache.xz")

# CHECK validates first: an invalid document fails the build, leaves no
# pages behind, and fails again on the next build.
set(invalid_build "${WORK}/build-invalid")
configure_consumer("${source}" "${invalid_build}" -DWITH_INVALID_MANUAL=ON)
foreach(attempt 1 2)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${invalid_build}" --target invalid
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(status EQUAL 0)
        message(FATAL_ERROR "An invalid manual built (attempt ${attempt}):\n${out}\n${err}")
    endif()
    if(EXISTS "${invalid_build}/invalid/index.html")
        message(FATAL_ERROR "An invalid manual left pages behind")
    endif()
endforeach()
