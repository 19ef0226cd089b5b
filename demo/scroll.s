; Depth: below the panel the screen is cut into layers, and the nearer a layer, the faster it scrolls.
;
; Sprite 0 tells when the panel has been drawn. From there a loop that takes exactly one line sets the scroll
; of every line. The drum's DMC fetches hold it up by most of a line, so each layer ends in two lines of plain
; colour, on which it does not show when the change comes.

.enum
        HIGH_CLOUDS
        LOW_CLOUDS
        MOUNTAINS
        SHORE
        FOREGROUND
        WAVES                   ; the lake's lines follow the mountains, each swaying a little
.endenum
WAVE_COUNT = 8

FIRST_LINE = 66
LAST_LINE  = 208

.zeropage
layer_x:        .res WAVES + WAVE_COUNT
layer_fraction: .res WAVES
line_fraction:  .res 1          ; of a cycle, by which a line is longer than the loop

.segment "TIMED"

.macro layer_until line, layer
        .res line - FIRST_LINE - (* - line_layers), layer
.endmacro

; A line's layer is set two lines ahead of it.
line_layers:
        layer_until  88, HIGH_CLOUDS
        layer_until 112, LOW_CLOUDS
        layer_until 162, MOUNTAINS
        .repeat 14, line
                .byte WAVES + line .mod WAVE_COUNT
        .endrepeat
        layer_until LAST_LINE, SHORE
        .byte FOREGROUND

.proc scroll_layers
        lda #256 * 2 / 3        ; a line is 113 2/3 cycles on NTSC
        bit pal_console
        bpl :+
        lda #256 * 9 / 16       ; and 106 9/16 on PAL
:       sta line_fraction

:       bit PPU_STATUS          ; the last frame's hit is cleared when VBlank ends
        bvs :-
:       bit PPU_STATUS
        bvc :-
        ldy #44                 ; on into the blank row below the panel
:       dey
        bne :-
        lda #NMI_ON | SPRITE_TABLE_1
        sta PPU_CONTROL

        ldx #0                  ; cycles
line:   ldy line_layers, x      ; 4
        lda layer_x, y          ; 4
        sta PPU_SCROLL          ; 4
        sta PPU_SCROLL          ; 4, and ignored until the next frame
        lda temp                ; 3
        clc                     ; 2
        adc line_fraction       ; 3
        sta temp                ; 3
        bcs :+                  ; 2, or 3 when the fractions make a whole cycle
:       bit pal_console         ; 3
        bmi :+                  ; 3 on PAL, 10 on NTSC
        .repeat 4
                nop
        .endrepeat
:       ldy #12                 ; 2
:       dey                     ; 59
        bne :-
        bit temp                ; 3
        inx                     ; 2
        cpx #LAST_LINE - FIRST_LINE + 1 ; 2
        bne line                ; 3
        rts
.endproc

.assert >* = >line_layers, error, "the timed loop and its table must stay within a page"

.rodata

; In sixteenths of a pixel per frame.
layer_speeds:
        .byte 4, 2, 1, 8, 16
sway:   .byte 0, 1, 1, 1, 0, <-1, <-1, <-1

.code

.proc move_layers
        jsr advance
        lda buttons
        and #PAD_B
        beq waves
        .repeat 4
                jsr advance
        .endrepeat

waves:  ldx #WAVE_COUNT - 1
        lda frame
        lsr
        lsr
        lsr
        tay
:       iny
        tya
        and #WAVE_COUNT - 1
        tay
        lda layer_x + MOUNTAINS
        clc
        adc sway, y
        sta layer_x + WAVES, x
        dex
        bpl :-
        rts

advance:
        ldx #WAVES - 1
layer:  lda layer_fraction, x
        clc
        adc layer_speeds, x
        cmp #16
        bcc :+
        sbc #16
        inc layer_x, x
:       sta layer_fraction, x
        dex
        bpl layer
        rts
.endproc
