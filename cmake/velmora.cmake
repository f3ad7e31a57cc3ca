# Helpers shared by the build files.

# velmora_sources(VAR DIR...): every DIR/**/*.cpp except entry points (*_main.cpp).
function(velmora_sources var)
  set(all "")
  foreach(dir ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
    list(APPEND all ${srcs})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# velmora_link_machine(TARGET PLATFORM_LIB): the front end over the machine,
# on one platform backend.
function(velmora_link_machine target platform)
  target_link_libraries(${target} PRIVATE vel_frontend ${platform} velmora_options)
endfunction()
