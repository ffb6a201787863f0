# Checks that a program built with COMPANION_PORTABLE links none of the Linux services' own
# libraries (the sound server's client, X11's xcb, fontconfig) and carries no code that loads
# the sound server's client at run time.
#   cmake -DPROGRAM=path/to/orvex-companion -DREADELF=readelf -P check_links.cmake
if(NOT EXISTS "${PROGRAM}")
    message(FATAL_ERROR "no program at '${PROGRAM}'")
endif()
execute_process(COMMAND ${READELF} -d "${PROGRAM}"
                OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} could not read the dynamic section of ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
if(NOT needed)
    message(FATAL_ERROR "the dynamic section of ${PROGRAM} names no library at all")
endif()
set(found "")
foreach(entry IN LISTS needed)
    if(entry MATCHES "\\[(lib(pulse|xcb|fontconfig)[^]]*)\\]")
        list(APPEND found ${CMAKE_MATCH_1})
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "${PROGRAM} links ${found}")
endif()
# The libpulse player looks the client library's functions up by name.
file(STRINGS "${PROGRAM}" loaded REGEX "pa_context_connect|pa_threaded_mainloop")
if(loaded)
    message(FATAL_ERROR "${PROGRAM} loads the sound server's client library (${loaded})")
endif()
string(REPLACE ";" ", " needed "${needed}")
message(STATUS "${PROGRAM} links: ${needed}")
