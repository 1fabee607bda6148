# Run by `cmake --install`: installs the desktop entry with the program's full path in Exec=,
# since a prefix such as ~/.local has its bin/ on no desktop session's PATH for sure. A path that
# holds a character the desktop entry specification reserves is quoted as it asks.
# Set by the install rules: VELMORA_ENTRY_TEMPLATE, VELMORA_ENTRY_STAGING, VELMORA_ENTRY_DESTINATION,
# VELMORA_PROGRAM_PATH (relative to the prefix).
set(program "${CMAKE_INSTALL_PREFIX}/${VELMORA_PROGRAM_PATH}")
if(program MATCHES "[\n\r\t]")
  message(FATAL_ERROR "A desktop entry cannot start a program whose path holds a line break or tab: ${program}")
endif()
set(exec "${program}")
if(program MATCHES "[] \"'\\\\><~|&;$*?#()`[]")
  foreach(reserved "\\" "\"" "`" "$")
    string(REPLACE "${reserved}" "\\${reserved}" exec "${exec}")
  endforeach()
  # The quoted argument, then the string value's own escaping of each backslash.
  string(REPLACE "\\" "\\\\" exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")

file(READ "${VELMORA_ENTRY_TEMPLATE}" text)
string(REPLACE "@PROGRAM@" "${exec}" text "${text}")
# One staged copy per destination, so that two installs at once do not share it.
string(MD5 where "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
get_filename_component(name "${VELMORA_ENTRY_TEMPLATE}" NAME_WLE)
set(entry "${VELMORA_ENTRY_STAGING}/${where}/${name}")
file(WRITE "${entry}" "${text}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VELMORA_ENTRY_DESTINATION}" TYPE FILE FILES "${entry}")
