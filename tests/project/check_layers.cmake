# Fails when a file includes a header of a folder that it may not know.
cmake_minimum_required(VERSION 3.25)

# The layers, lowest first: each folder, and the folders directly below it. A file may include the
# headers of its own folder and of every folder below it, and no others.
set(layers
  "src/platform:"
  "src/base:src/platform"
  "src/extension:src/base"
  "src/db:src/extension"
  "src/net:src/extension"
  "src/core_basics:src/db,src/net"
  "src/resilix:src/core_basics"
  "src/statistics:src/resilix"
  "src/quic_client:src/net"
  "src/core:src/statistics,src/quic_client"
  "src/kiv_chatroom/kiv_chatroom_service:src/core"
  "src/kiv_chatroom/kiv_chatroom_lib:src/kiv_chatroom/kiv_chatroom_service,include"
  "src/kiv_chatroom/api:src/kiv_chatroom/kiv_chatroom_lib"
  "src/kiv_chatroom/v2_impl:src/core,include"
  "include:"
  "tests/server:"
  "tests/e2e:include")

foreach(entry IN LISTS layers)
  string(REGEX MATCH "^(.*):(.*)$" _ "${entry}")
  set(folder "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" "below_${folder}" "${CMAKE_MATCH_2}")
  list(APPEND folders "${folder}")
endforeach()

function(layer_of path result)
  foreach(folder IN LISTS folders)
    if(path MATCHES "^${folder}/")
      set(${result} "${folder}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${path} belongs to no layer")
endfunction()

function(known_to folder result)
  set(known "${folder}")
  foreach(lower IN LISTS "below_${folder}")
    known_to("${lower}" known_to_lower)
    list(APPEND known ${known_to_lower})
  endforeach()
  set(${result} "${known}" PARENT_SCOPE)
endfunction()

foreach(root src include tests/server tests/e2e)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${root}/*.h" "${SOURCE_DIR}/${root}/*.cpp")
  foreach(file IN LISTS files)
    layer_of("${file}" layer)
    known_to("${layer}" known)
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^#include \"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      foreach(path "src/${header}" "include/${header}")
        if(EXISTS "${SOURCE_DIR}/${path}")
          layer_of("${path}" included)
          if(NOT included IN_LIST known)
            message(SEND_ERROR "${file} may not include ${header}")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
