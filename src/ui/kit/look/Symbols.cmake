# Compiles the symbol table into the resource ":/symbols/<symbol name>.svg": each line of the
# table is a symbol name, optionally followed by the Bootstrap icon drawn for it (the name with
# dots as dashes when left out). A missing icon stops the configure step.
set(VELMORA_BOOTSTRAP_ICONS_DIR /usr/share/bootstrap-icons/svg
    CACHE PATH "Folder of the Bootstrap Icons SVG files (Debian package bootstrap-icons)")

function(velmora_add_symbols target table)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} lines)
  set(staged ${CMAKE_CURRENT_BINARY_DIR}/symbols)
  file(REMOVE_RECURSE ${staged})
  set(files)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(GET fields 0 symbol)
    list(LENGTH fields count)
    if(count GREATER 1)
      list(GET fields 1 icon)
    else()
      string(REPLACE "." "-" icon "${symbol}")
    endif()
    set(source ${VELMORA_BOOTSTRAP_ICONS_DIR}/${icon}.svg)
    if(NOT EXISTS ${source})
      message(FATAL_ERROR
        "Symbol '${symbol}' needs ${source}, which is missing: install the Debian package "
        "bootstrap-icons (scripts/setup does) or set VELMORA_BOOTSTRAP_ICONS_DIR.")
    endif()
    configure_file(${source} ${staged}/${symbol}.svg COPYONLY)
    list(APPEND files ${staged}/${symbol}.svg)
  endforeach()
  qt_add_resources(${target} velmora_symbols PREFIX /symbols BASE ${staged} FILES ${files})
endfunction()
