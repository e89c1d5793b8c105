# cmake -DCERTIFICATES=<folder> -DOUTPUT=<file> -P MakeCaBundle.cmake
#
# Joins the *.crt files in and below a folder into one PEM bundle with a named entry for each, and
# writes it as a C++ string literal.

cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE files "${CERTIFICATES}/*.crt")
set(begin_marker "-----BEGIN CERTIFICATE-----")
set(end_marker "-----END CERTIFICATE-----")
string(REPEAT "." 76 full_line)

set(entries "")
set(newest "")
foreach(file IN LISTS files)
  file(READ "${file}" pem)
  if(NOT pem MATCHES "${begin_marker}([^-]+)${end_marker}")
    continue()
  endif()
  string(REGEX REPLACE "[ \t\r\n]" "" body "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "(${full_line})" "\\1\n" body "${body}")
  string(STRIP "${body}" body)

  cmake_path(GET file STEM LAST_ONLY name)
  string(REPLACE "_" " " name "${name}")
  # One "=" for each character, that is for each byte that does not continue a UTF-8 sequence.
  string(HEX "${name}" underline)
  string(REGEX REPLACE "(.)." "\\1" underline "${underline}")
  string(REGEX REPLACE "[89ab]" "" underline "${underline}")
  string(REGEX REPLACE "." "=" underline "${underline}")
  string(APPEND entries "\n${name}\n${underline}\n${begin_marker}\n${body}\n${end_marker}\n")

  file(TIMESTAMP "${file}" date "%Y-%m-%d" UTC)
  if(date STRGREATER newest)
    set(newest "${date}")
  endif()
endforeach()

if(NOT entries)
  message(FATAL_ERROR "No certificates in ${CERTIFICATES}; install ca-certificates.")
endif()
string(SHA256 digest "${entries}")

file(WRITE "${OUTPUT}" "R\"pem(##
## Root certificates trusted by Kiv Chatroom
##
## Certificate data of ${newest}, from the ca-certificates package of the build machine.
## Rebuild the library to take in updates of that package.
##
## Converted by MakeCaBundle.cmake, version 1.
## SHA256 of the entries: ${digest}
##

${entries})pem\"
")
