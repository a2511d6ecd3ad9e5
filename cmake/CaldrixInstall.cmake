# Installs Caldrix as a desktop application: cmake --install <build> --prefix /usr.
# resource_path looks for the template at <program folder>/../share/caldrix,
# so the program and its data keep the fixed folders bin/ and share/.

set(CALDRIX_APP_ID org.caldrix.Caldrix)
set(CALDRIX_ICON_SIZES 48 64 128 256)
set(CALDRIX_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
  "Folder of the sensor's udev rule, relative to the install prefix or absolute")

install(TARGETS caldrix RUNTIME DESTINATION bin)
# A stripping install (cpack, cmake --install --strip) strips as Debian's
# dh_strip does: the compiler's .comment and .note sections go as well.
string(CONFIGURE [[
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
      --strip-unneeded "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/caldrix" COMMAND_ERROR_IS_FATAL ANY)
  endif()
]] CALDRIX_DEBIAN_STRIP @ONLY)
install(CODE "${CALDRIX_DEBIAN_STRIP}")
install(FILES ${PROJECT_SOURCE_DIR}/Assets/ExcelTemplate.xlsx DESTINATION share/caldrix/Assets)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${CALDRIX_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${CALDRIX_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-caldrix-sensor.rules DESTINATION ${CALDRIX_UDEV_RULES_DIR})

# udev reads rules from <prefix>/lib/udev/rules.d only for the prefixes /, /usr
# and /usr/local; elsewhere the rule has to be copied by hand.
if(NOT IS_ABSOLUTE "${CALDRIX_UDEV_RULES_DIR}")
  string(CONFIGURE [[
    if(NOT CMAKE_INSTALL_PREFIX MATCHES "^(/usr|/usr/local)?/?$")
      message(STATUS "udev reads no rules under ${CMAKE_INSTALL_PREFIX}: copy "
        "${CMAKE_INSTALL_PREFIX}/@CALDRIX_UDEV_RULES_DIR@/70-caldrix-sensor.rules to /etc/udev/rules.d/")
    endif()
  ]] CALDRIX_UDEV_NOTICE @ONLY)
  install(CODE "${CALDRIX_UDEV_NOTICE}")
endif()

# The theme icons are made from the product icon compiled into the program.
set(CALDRIX_PRODUCT_ICON ${PROJECT_SOURCE_DIR}/resources/qorinicon_Dtd_icon.ico)
set(CALDRIX_HICOLOR_DIR ${PROJECT_BINARY_DIR}/hicolor)
set(CALDRIX_THEME_ICONS)
foreach(size IN LISTS CALDRIX_ICON_SIZES)
  list(APPEND CALDRIX_THEME_ICONS ${CALDRIX_HICOLOR_DIR}/${size}x${size}/apps/${CALDRIX_APP_ID}.png)
endforeach()
add_executable(caldrix_make_icons ${PROJECT_SOURCE_DIR}/packaging/make_icons/make_icons.cpp)
target_link_libraries(caldrix_make_icons PRIVATE Qt5::Gui caldrix_options)
# A build step, not part of the program: sanitizer builds leave it plain, as
# TSan reports Qt's uninstrumented scaling threads and would stop the build.
set_target_properties(caldrix_make_icons PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
add_custom_command(OUTPUT ${CALDRIX_THEME_ICONS}
  COMMAND caldrix_make_icons ${CALDRIX_PRODUCT_ICON} ${CALDRIX_HICOLOR_DIR} ${CALDRIX_APP_ID} ${CALDRIX_ICON_SIZES}
  DEPENDS caldrix_make_icons ${CALDRIX_PRODUCT_ICON}
  COMMENT "Making the theme icons from the product icon")
add_custom_target(caldrix_theme_icons ALL DEPENDS ${CALDRIX_THEME_ICONS})
install(DIRECTORY ${CALDRIX_HICOLOR_DIR}/ DESTINATION share/icons/hicolor)

# The manual page, the documents Debian wants in share/doc/caldrix and the
# lintian overrides. The larger ones go compressed; gzip -n leaves out names
# and times, so the same sources give the same bytes.
set(CALDRIX_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/caldrix.1.in ${CALDRIX_DOC_DIR}/caldrix.1 @ONLY)
set(CALDRIX_COMPRESSED_DOCS)
function(caldrix_compress_doc source compressed)
  add_custom_command(OUTPUT ${CALDRIX_DOC_DIR}/${compressed}
    COMMAND gzip -9n -c ${source} > ${CALDRIX_DOC_DIR}/${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${compressed}")
  set(CALDRIX_COMPRESSED_DOCS ${CALDRIX_COMPRESSED_DOCS} ${CALDRIX_DOC_DIR}/${compressed} PARENT_SCOPE)
endfunction()
caldrix_compress_doc(${CALDRIX_DOC_DIR}/caldrix.1 caldrix.1.gz)
caldrix_compress_doc(${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelog.Debian.gz)
caldrix_compress_doc(${PROJECT_SOURCE_DIR}/README.md README.md.gz)
add_custom_target(caldrix_docs ALL DEPENDS ${CALDRIX_COMPRESSED_DOCS})
install(FILES ${CALDRIX_DOC_DIR}/caldrix.1.gz DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${CALDRIX_DOC_DIR}/changelog.Debian.gz
  ${CALDRIX_DOC_DIR}/README.md.gz DESTINATION share/doc/caldrix)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides DESTINATION share/lintian/overrides
  RENAME caldrix)
