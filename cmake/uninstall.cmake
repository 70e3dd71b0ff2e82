# An uninstaller that each cmake --install writes beside the game: a shell script that removes
# the files that one install put down and the folders it made, and nothing else. The build
# tree's install_manifest.txt cannot serve: the next install or package overwrites it.
#
# This file is read twice: when the project is configured, for the two functions that add the
# install rules, and by the install itself, for the functions those rules call. An install
# script runs under no cmake_minimum_required, so the code it runs keeps to the old policies
# (no if(IN_LIST)).

# Before the game's install rules: the install notes which folders on the way to DESTINATIONS
# (the folders the rules install to, relative to the prefix or absolute) do not exist yet.
function(starveling_uninstaller_before)
  install(CODE "include(\"${CMAKE_CURRENT_FUNCTION_LIST_FILE}\")
starveling_note_new_folders(\"${ARGN}\")" COMPONENT uninstaller)
endfunction()

# After them: the install writes the uninstaller as SCRIPT (relative to the prefix), whose
# folder must be among the destinations given before.
function(starveling_uninstaller_after script)
  install(CODE "starveling_write_uninstaller(\"${script}\")" COMPONENT uninstaller)
endfunction()

# What follows runs during the install, in the scope of cmake_install.cmake. Paths are the
# installed ones, under the prefix; the files themselves are written under $ENV{DESTDIR}.

function(starveling_installed_path relative out)
  if(IS_ABSOLUTE "${relative}")
    set(path "${relative}")
  else()
    set(path "${CMAKE_INSTALL_PREFIX}/${relative}")
  endif()
  # A relative prefix is taken from where cmake --install runs (the current source folder of
  # an install script), as file(INSTALL) takes it.
  cmake_path(ABSOLUTE_PATH path NORMALIZE)
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# The folders install creates are the missing ones on the way down to each destination. A
# folder an earlier install made, whose uninstaller this install replaces, still counts as made
# by an install of the game. A staged install (DESTDIR) usually starts from an empty tree that
# says nothing of the machine the files go to: there only folders below the prefix count.
function(starveling_note_new_folders destinations)
  starveling_installed_path("" prefix)
  string(REPLACE "//" "/" below_prefix "${prefix}/")
  set(destination_folders "")
  set(new "")
  foreach(destination IN LISTS destinations)
    starveling_installed_path("${destination}" folder)
    list(APPEND destination_folders "${folder}")
    while(NOT EXISTS "$ENV{DESTDIR}${folder}")
      string(FIND "${folder}" "${below_prefix}" at)
      if(NOT "$ENV{DESTDIR}" STREQUAL "" AND (NOT at EQUAL 0 OR folder STREQUAL prefix))
        break()
      endif()
      list(APPEND new "${folder}")
      cmake_path(GET folder PARENT_PATH parent)
      if(parent STREQUAL folder)
        break()
      endif()
      set(folder "${parent}")
    endwhile()
  endforeach()
  # A parent project's install rules may have run before; what the game's put down follows.
  list(LENGTH CMAKE_INSTALL_MANIFEST_FILES installed_before)
  set(STARVELING_INSTALLED_BEFORE ${installed_before} PARENT_SCOPE)
  set(STARVELING_DESTINATION_FOLDERS "${destination_folders}" PARENT_SCOPE)
  set(STARVELING_NEW_FOLDERS "${new}" PARENT_SCOPE)
endfunction()

function(starveling_shell_quote text out)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# The folders an earlier uninstaller at this place would have removed.
function(starveling_folders_of_uninstaller script out)
  set(folders "")
  if(EXISTS "${script}")
    file(STRINGS "${script}" lines REGEX "^remove_folder '.*'$")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^remove_folder '(.*)'$" "\\1" folder "${line}")
      string(REPLACE "'\\''" "'" folder "${folder}")
      list(APPEND folders "${folder}")
    endforeach()
  endif()
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

function(starveling_write_uninstaller script)
  starveling_installed_path("${script}" script)
  set(staged "$ENV{DESTDIR}${script}")

  # Everything file(INSTALL) put down for the game in this install (listed without DESTDIR),
  # each checked against the destinations, so that an install rule added without its
  # destination there fails at once.
  list(SUBLIST CMAKE_INSTALL_MANIFEST_FILES ${STARVELING_INSTALLED_BEFORE} -1 files)
  foreach(file IN LISTS files)
    cmake_path(GET file PARENT_PATH folder)
    list(FIND STARVELING_DESTINATION_FOLDERS "${folder}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${file} is installed to a folder the uninstaller was not told of; "
                          "add it to starveling_uninstaller_before")
    endif()
  endforeach()
  cmake_path(GET script PARENT_PATH folder)
  list(FIND STARVELING_DESTINATION_FOLDERS "${folder}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the uninstaller's own folder must be among the destinations")
  endif()

  starveling_folders_of_uninstaller("${staged}" earlier)
  set(made ${STARVELING_NEW_FOLDERS} ${earlier})
  list(REMOVE_DUPLICATES made)
  # A folder's path is longer than its parent's and starts with it, so descending order
  # empties every folder before its parent.
  list(SORT made ORDER DESCENDING)

  starveling_installed_path("" prefix)
  starveling_shell_quote("${prefix}" quoted_prefix)
  set(text "#!/bin/sh
# Uninstalls starveling from the prefix below: removes the files its install put there and
# then each folder that install made, if nothing else has been put in it since. Written by
# that install, this script removes itself too.
set -u
prefix=${quoted_prefix}
status=0
remove_file() {
    rm -f -- \"$1\" || status=1
}
remove_folder() {
    if [ -d \"$1\" ]; then rmdir -- \"$1\" 2>/dev/null || true; fi
}
")
  foreach(file IN LISTS files ITEMS "${script}")
    starveling_shell_quote("${file}" quoted)
    string(APPEND text "remove_file ${quoted}\n")
  endforeach()
  foreach(folder IN LISTS made)
    starveling_shell_quote("${folder}" quoted)
    string(APPEND text "remove_folder ${quoted}\n")
  endforeach()
  string(APPEND text "if [ $status = 0 ]; then echo \"starveling is uninstalled from $prefix\"; fi
exit $status
")

  message(STATUS "Installing: ${staged}")
  file(WRITE "${staged}" "${text}")
  file(CHMOD "${staged}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${script}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
