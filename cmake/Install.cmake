# cmake --install gives the library, its QUIC plug-in, its headers, a CMake package and a
# pkg-config file.

include(CMakePackageConfigHelpers)

install(TARGETS kiv_chatroom EXPORT KivChatroom INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS kiv_quic LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/kiv" TYPE INCLUDE)

set(package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/KivChatroom")
install(EXPORT KivChatroom NAMESPACE Kiv:: FILE KivChatroomConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(KivChatroomConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/KivChatroomConfigVersion.cmake" DESTINATION ${package_dir})

# The pkg-config file finds its folders from its own place, so that any --prefix works.
set(pkgconfig_dir "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH include_from_pkgconfig "${pkgconfig_dir}" "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/kiv_chatroom.pc.in" kiv_chatroom.pc @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/kiv_chatroom.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
