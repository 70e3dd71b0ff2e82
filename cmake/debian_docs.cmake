# The files Debian wants beside every package's documentation: the licence as a
# machine-readable copyright file, and the news as a gzipped Debian changelog.

# The copyright file is made from LICENSE at configure time, so the two cannot drift.
function(starveling_debian_copyright license output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${license}")
  file(READ "${license}" text)
  if(NOT text MATCHES "Copyright \\(c\\) ([^\n]*)\n\n(.*)$")
    message(FATAL_ERROR "${license}: no 'Copyright (c) ...' line followed by the licence text")
  endif()
  set(holder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" terms)
  # Continuation lines start with a blank, and an empty line is written as " .".
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  file(WRITE "${output}"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holder}\n"
    # Debian calls this licence Expat, since several licences go by "MIT".
    "License: Expat\n"
    " ${terms}\n")
endfunction()

# gzip -9n leaves the name and time out of the header, so the bytes depend on the text alone.
function(starveling_gzip_9n target source output)
  find_program(STARVELING_GZIP gzip REQUIRED)
  get_filename_component(plain "${output}" NAME_WLE)
  set(copy "${CMAKE_CURRENT_BINARY_DIR}/gzip/${plain}")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/gzip"
    COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${copy}"
    COMMAND "${STARVELING_GZIP}" -9nf "${copy}"
    COMMAND "${CMAKE_COMMAND}" -E rename "${copy}.gz" "${output}"
    DEPENDS "${source}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
endfunction()
