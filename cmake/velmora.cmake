# Helpers shared by the build files.

set(VELMORA_MODULE_LIBS "")

# velmora_module(NAME): a static library vel_NAME from every NAME/**/*.cpp
# except entry points (*_main.cpp). Folders without sources yet are skipped.
function(velmora_module name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  if(srcs)
    add_library(vel_${name} STATIC ${srcs})
    target_link_libraries(vel_${name} PUBLIC velmora_options)
    set(VELMORA_MODULE_LIBS ${VELMORA_MODULE_LIBS} vel_${name} PARENT_SCOPE)
  endif()
endfunction()

# velmora_link_machine(TARGET PLATFORM_LIB): links the whole machine. The
# modules call each other in cycles (the scheduler drives every chip, the
# chips raise interrupts), so they are linked as one rescanned group.
function(velmora_link_machine target platform)
  target_link_libraries(${target} PRIVATE
    "$<LINK_GROUP:RESCAN,${VELMORA_MODULE_LIBS},${platform}>")
  target_link_libraries(${target} PRIVATE velmora_options)
  get_target_property(plat_libs ${platform} INTERFACE_LINK_LIBRARIES)
  if(plat_libs)
    target_link_libraries(${target} PRIVATE ${plat_libs})
  endif()
endfunction()
