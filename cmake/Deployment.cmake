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
  "The object storage's upload host: a name, perhaps with a port, without a scheme")

# Link
# The link servers' public keys, in hexadecimal. The defaults belong to no server.
kiv_deployment_setting(KIV_LINK_RSA_MODULUS
  "d936152400c79cf50457fc4e8e4a91dce35669b417b6c09b446136c1442a652084ff69a757e7057e93e59923af160a78b28cb1509af03857f5ea8ac180ee175e1aaca83296ea361d252dbb2daa6646a2a47d7e1fcd716ea78d8c537b4d3ac2033e94f6543dd2331207d779987a40ae6ebae87b30110b02027bc71c100a2034af"
  "The production link servers' RSA modulus; the exponent is 65537")
kiv_deployment_setting(KIV_LINK_SM2_X
  "d88418e7636e37a34f6551ddd2807a526132f5543f272b1ba4f019974f452cbc"
  "The x of the production link servers' SM2 point")
kiv_deployment_setting(KIV_LINK_SM2_Y
  "a49f2c8b0b0e24a867ab2d7bcb87b91df37e696449228e4dcfd73e07140fdb4d"
  "The y of the production link servers' SM2 point")
kiv_deployment_setting(KIV_LINK_TEST_RSA_MODULUS
  "a7c786741124a32925c6cfa94a9931ff2167ee2c46eea37a58b7ece355b40853b3b483b8188593b18c5ecd0d24a36744fc89bc87c15516708942d5763d6422ad6ce8d6117df7e1dfadbd35f15102b02a2b81ad48b80f5a8276f0b9e44e8020176f3f528d6697c8e3ae6e7d9b23c8c852197188c30a3981db796dd288abf431ed"
  "The test link servers' RSA modulus; the exponent is 65537")
kiv_deployment_setting(KIV_LINK_TEST_SM2_X
  "fe2a3e452d287d8e1ee1049fde537cacc3871366910a02b9544e5b36c812b5d0"
  "The x of the test link servers' SM2 point")
kiv_deployment_setting(KIV_LINK_TEST_SM2_Y
  "59eb2d9837a9ca8b51e66cc2c936d49cbdeb2fc601a3c467f69bb4138b6ce77e"
  "The y of the test link servers' SM2 point")
kiv_deployment_setting(KIV_QUIC_ALPN "kiv"
  "The application protocol that the QUIC link names in its handshake")

# Core and statistics
kiv_deployment_setting(KIV_ABTEST_URL "https://abtest.kiv.invalid"
  "Scheme and host of the A/B-test service")
kiv_deployment_setting(KIV_STATISTICS_DOMAINS
  "https://statistics.kiv.invalid,https://statistics-backup.kiv.invalid"
  "Where the statistics policy is asked for, in order, separated by commas")
kiv_deployment_setting(KIV_DOCUMENT_KEY "kivdocument7c41e09b5d2f4a86b3e1905cd7f2a64e"
  "The key of core_user.dat; a file can be read only with the key that wrote it")

# C interface
kiv_deployment_setting(KIV_ENTER_DATA_KEY "tov_qa_lamp_fix_wyrd_sunk"
  "The key under which the enter data of kiv_chatroom_enter is enciphered")

# Storage and uploads
kiv_deployment_setting(KIV_DOWNLOAD_DOMAIN "download.storage.kiv.invalid"
  "The host from which files in the object storage are downloaded")
kiv_deployment_setting(KIV_LOG_TOKEN_URL "https://statistics.kiv.invalid/sdklog/getToken"
  "Where the token for an upload of the logs is asked for")
kiv_deployment_setting(KIV_LOG_CHECKSUM_SECRET "5e0c7b1d94a3462f8d17c6b0e2f93a58"
  "The secret in the checksum of that request: 32 lower-case hexadecimal digits")

configure_file("${CMAKE_CURRENT_LIST_DIR}/deployment_settings.h.in"
               "${PROJECT_BINARY_DIR}/generated/deployment_settings.h" @ONLY)
