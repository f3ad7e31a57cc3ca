/* Cartridge layout: code and data from address 0, work RAM variables at 0xFF0000. */
OUTPUT_FORMAT("elf32-m68k")
OUTPUT_ARCH(m68k)
ENTRY(start)
SECTIONS
{
  . = 0x000000;
  .text : { *(.vectors) *(.header) *(.text) *(.text.*) *(.rodata) *(.rodata.*) *(.data) }
  . = 0xFF0000;
  .bss (NOLOAD) : { *(.bss) *(COMMON) }
  /DISCARD/ : { *(.comment) *(.note*) }
}
