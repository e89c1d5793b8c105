# The values that belong to one deployment of the service. Each is a cache variable
# (cmake -DKIV_...=value) and a member of kbase::DeploymentSettings, named like the variable
# without its prefix, in lower case. The library reads them through extension/deployment.h.

function(kiv_deployment_setting variable default description)
  set(${variable} "${default}" CACHE STRING "${description}")
  string(REGEX REPLACE "^KIV_" "" member "${variable}")
  string(TOLOWER "${member}" member)
  string(APPEND KIV_DEPLOYMENT_MEMBERS
    "  // ${description}\n  std::string ${member} = R\"kiv(${${variable}})kiv\";\n")
  set(KIV_DEPLOYMENT_MEMBERS "${KIV_DEPLOYMENT_MEMBERS}" PARENT_SCOPE)
endfunction()

# Network
kiv_deployment_setting(KIV_DEFAULT_HOST "service.kiv.invalid"
  "The host whose addresses tell which IP stacks reach the service")
kiv_deployment_setting(KIV_UPLOAD_HOST "upload.storage.kiv.invalid"
  "The object storage's upload host: a name, without scheme or port")

# Link

# Core and statistics

# C interface

# Storage and uploads

configure_file("${CMAKE_CURRENT_LIST_DIR}/deployment_settings.h.in"
               "${PROJECT_BINARY_DIR}/generated/deployment_settings.h" @ONLY)
