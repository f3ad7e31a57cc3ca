| Sprite limits in 40-cell mode: see ../vdp_common/limits.s.
        .equ WIDE, 1
        .include "common.inc"
        cart_vectors vint=vdp_vint
        cart_header "VELMORA VDP LIMITS H40"
        .include "../vdp_common/vdp.inc"
        .include "../vdp_common/limits.s"
