# Warnings for our own targets; third-party headers come in as SYSTEM includes.
add_library(caldrix_options INTERFACE)
target_compile_options(caldrix_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(CALDRIX_WERROR)
  target_compile_options(caldrix_options INTERFACE -Werror)
endif()
target_compile_definitions(caldrix_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  CALDRIX_VERSION="${PROJECT_VERSION}")

if(CALDRIX_SANITIZE)
  # Everything in the tree is instrumented, so the flags go on globally.
  add_compile_options(-fsanitize=${CALDRIX_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${CALDRIX_SANITIZE})
  if(CALDRIX_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
