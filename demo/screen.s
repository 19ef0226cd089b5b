; The one screen of tiles: where each picture goes, and its colours.

;                            column, row
        place STARS,              0,  1
        place STARS,             26,  1
        place MOON,              27,  2
        place LOGO,               6,  2
        place_text "+ FLY  A FIREWORKS  B WIND", FONT, FONT_LETTERS, 3, 7

        place_across HIGH_SKY,        9
        place WISP,               2,  9
        place WISP,              19,  9
        place_across LOW_SKY,        11
        place CLOUD,              9, 11
        place CLOUD,             25, 11

        place WEST_PEAKS,         0, 14
        place SUNSET,            12, 14
        place EAST_PEAKS,        24, 14
        place_across RIPPLES,        20
        place GLITTER,           16, 20

        place_across PINES,          22
        place CASTLE,            24, 22
        place_across WALL,           26

.rodata

SKY = $03                       ; colour 0 of every palette

palettes:
        .byte SKY, $05, $27, $38        ; 0: the panel
        .byte SKY, $04, $15, $26        ; 1: clouds and the near shore
        .byte SKY, $14, $26, $37        ; 2: mountains and the lake
        .byte SKY, $0F, $0C, $1C        ; 3: the wall
        .byte SKY, $0B, $2A, $30        ; sprites 0: the balloon
        .byte SKY, $16, $27, $38        ; sprites 1: lanterns, fireflies and the flame
        .byte SKY, $0F, $07, $27        ; sprites 2: birds and the basket
        .byte SKY, $21, $2C, $30        ; sprites 3: the firework

; A row of attribute bytes gives a palette to each of two strips, 16 lines high.
.macro strips upper, lower
        .res 8, upper * $05 + lower * $50
.endmacro

screen: nametable
        strips 0, 0
        strips 0, 0
        strips 1, 1
        strips 1, 2
        strips 2, 2
        strips 2, 1
        strips 1, 3
        strips 3, 3

.code

.proc load_screen
        ldy #0
        lda #$3F
        sta PPU_ADDRESS
        sty PPU_ADDRESS
:       lda palettes, y
        sta PPU_DATA
        iny
        cpy #32
        bne :-

        lda #<screen
        sta temp
        lda #>screen
        sta temp + 1
        ldy #0
        lda #$20
        sta PPU_ADDRESS
        sty PPU_ADDRESS
        ldx #4
:       lda (temp), y
        sta PPU_DATA
        iny
        bne :-
        inc temp + 1
        dex
        bne :-
        rts
.endproc
