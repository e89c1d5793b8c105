# Records the commit that the library is built from, for kbase::GetBuildInfo.

set(KIV_BUILD_NUMBER 562 CACHE STRING "The build number of this release")

# What git prints, or nothing when there is no git or no repository.
function(kiv_ask_git result)
  execute_process(COMMAND git ${ARGN} WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                  OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(${result} "${output}" PARENT_SCOPE)
endfunction()

block()
  kiv_ask_git(commit_id log -1 --no-show-signature --format=%H)
  kiv_ask_git(committer log -1 --no-show-signature --format=%cn)
  kiv_ask_git(commit_title log -1 --no-show-signature --format=%s)
  if(commit_id STREQUAL "")
    string(REPEAT 0 40 commit_id)
  endif()
  configure_file("${CMAKE_CURRENT_LIST_DIR}/build_record.h.in"
                 "${PROJECT_BINARY_DIR}/generated/build_record.h" @ONLY)

  # This file grows whenever HEAD moves.
  kiv_ask_git(head_log rev-parse --path-format=absolute --git-path logs/HEAD)
  if(EXISTS "${head_log}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${head_log}")
  endif()
endblock()
