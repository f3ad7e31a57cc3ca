| Sprite limits in 32-cell mode: see ../vdp_common/limits.s.
        .equ WIDE, 0
        .include "common.inc"
        cart_vectors vint=vdp_vint
        cart_header "VELMORA VDP LIMITS H32"
        .include "../vdp_common/vdp.inc"
        .include "../vdp_common/limits.s"
