# The floors of the tree hold: parts never include the machine or the front
# end, the ground floor includes only itself, the Z80 core only itself.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME layout.include_floors
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/include_floors.py ${CMAKE_SOURCE_DIR})
endif()
