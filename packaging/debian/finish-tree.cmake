# Run by CPack (CPACK_PRE_BUILD_SCRIPTS, set by scripts/package.sh) on the package's tree once
# everything is installed into it, before the package is made: adds what only a Debian package
# has, as Debian wants it.
# - The manual page compressed at the highest level, with no file name or time in the header,
#   so that two builds give the same bytes.
# - The changelog, compressed the same way, and the copyright file, in the package's doc folder.
cmake_minimum_required(VERSION 3.19)

find_program(GZIP_PROGRAM gzip REQUIRED)
set(tree "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${tree}/share/doc/${CPACK_PACKAGE_NAME}")
set(manual "${tree}/share/man/man1/${CPACK_PACKAGE_NAME}.1")
if(NOT EXISTS "${manual}")
    message(FATAL_ERROR "The manual page is not in the package's tree at ${manual}.")
endif()

file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/changelog" "${doc}/changelog")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/copyright" "${doc}/copyright")
foreach(file "${manual}" "${doc}/changelog")
    execute_process(COMMAND "${GZIP_PROGRAM}" -n -9 -f "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
