# The demo cartridge: its data is drawn and composed by tools/demo_assets.py,
# its Z80 sound driver (sound.z80) is assembled with z80asm, and main.s
# includes both. The finished image is also linked into the emulator
# (velmora_demo_image, read by cartridge/builtin.cpp) so that velmora with no
# image runs it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(Z80ASM z80asm REQUIRED)

set(demo_src ${CMAKE_CURRENT_SOURCE_DIR}/demo)
set(demo_gen ${VELMORA_CART_DIR}/demo.gen)
file(MAKE_DIRECTORY ${demo_gen})

set(demo_assets
  tiles.bin palettes.bin plane_b.bin plane_a_demo.bin plane_a_title.bin sine.bin
  line_speed.bin bar.bin bar_bits.bin window.bin score.bin notes.bin patches.bin kick.bin
  snare.bin assets.inc z80_assets.inc music.txt)
list(TRANSFORM demo_assets PREPEND ${demo_gen}/)

add_custom_command(
  OUTPUT ${demo_assets}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/demo_assets.py ${demo_gen}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/demo_assets.py
  COMMENT "Drawing the demo cartridge's tiles and composing its music")

add_custom_command(
  OUTPUT ${demo_gen}/sound.bin
  COMMAND ${Z80ASM} -I ${demo_gen} -o ${demo_gen}/sound.bin ${demo_src}/sound.z80
  DEPENDS ${demo_src}/sound.z80 ${demo_assets}
  WORKING_DIRECTORY ${demo_gen}
  COMMENT "Assembling the demo's Z80 sound driver")

velmora_cartridge(demo DEPENDS ${demo_assets} ${demo_gen}/sound.bin)

# The image inside the emulator, through an assembler file of our own.
set(demo_blob ${demo_gen}/demo_image.S)
file(WRITE ${demo_blob}.in
"/* Generated: the demo cartridge image, linked into the emulator. C names
   carry the target's label prefix (an underscore on 32-bit Windows). */
#define VELMORA_PASTE2(a, b) a ## b
#define VELMORA_PASTE(a, b) VELMORA_PASTE2(a, b)
#define SYM(name) VELMORA_PASTE(__USER_LABEL_PREFIX__, name)
#if defined(_WIN32)
        .section .rdata, \"dr\"
#else
        .section .rodata
#endif
        .globl  SYM(velmora_demo_image)
        .globl  SYM(velmora_demo_image_end)
        .balign 16
SYM(velmora_demo_image):
        .incbin \"${VELMORA_CART_DIR}/demo.bin\"
SYM(velmora_demo_image_end):
#if defined(__ELF__)
        .section .note.GNU-stack, \"\", @progbits
#endif
")
configure_file(${demo_blob}.in ${demo_blob} COPYONLY)
target_sources(vel_machine PRIVATE ${demo_blob})
set_source_files_properties(${demo_blob} DIRECTORY ${CMAKE_SOURCE_DIR}
  PROPERTIES OBJECT_DEPENDS ${VELMORA_CART_DIR}/demo.bin)
add_dependencies(vel_machine cart_demo)
