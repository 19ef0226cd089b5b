; Macros that turn pictures drawn in text into tiles, and lay the tiles out on the screen.
;
;       picture NAME            begins a background picture; a tile that was seen before is used again
;       sprite NAME             begins a sprite's picture; its tiles are NAME, NAME + 1 ... in reading order
;       px "..::oo##"           a row of pixels: . is colour 0 of the palette, : is 1, o is 2 and # is 3
;
; Widths and heights are multiples of 8.

; The assembler has no arrays, so numbered symbols stand in for them: {...} holds a name and its numbers.
.define ITEM(name_and_numbers) .ident(.sprintf(name_and_numbers))

pictures .set 0

; Sends the tiles that follow to pattern table 0 or 1. Tile 0 of each is blank.
.macro pattern_table number
        .segment .sprintf("PATTERNS%d", number)
        table .set number
        tiles_used .set 0
        begin_picture 1
        .repeat 8
                px "........"
        .endrepeat
.endmacro

.macro picture name
        begin_picture 1
        name = pictures
.endmacro

.macro sprite name
        begin_picture 0
        name = tiles_used
.endmacro

.macro begin_picture sharing
        pictures .set pictures + 1
        share_tiles .set sharing
        pixel_y .set 0
.endmacro

; Keeps each tile's share of the row as a word, a bit plane to a byte, until eight rows make the tiles whole.
.macro px pixels
        .assert .strlen(pixels) .mod 8 = 0, error, "a row of pixels must fill whole tiles"
        .repeat .strlen(pixels) / 8, column
                pack_pixels {pixels}, column * 8, {ITEM {"planes_%d_%d_%d", pictures, column, pixel_y .mod 8}}
                .if pixel_y .mod 8 = 7
                        finish_tile column
                .endif
        .endrepeat
        pixel_y .set pixel_y + 1
        ITEM {"columns_%d", pictures} .set .strlen(pixels) / 8
        ITEM {"rows_%d", pictures} .set pixel_y / 8
.endmacro

; The four characters are such that bit 0 is the high plane and bit 2 the inverse of the low one.
; Every word has a symbol of its own: the assembler slows down badly when one symbol is set very often.
.macro pack_pixels pixels, first, planes
        planes .set 0
        .repeat 8, i
                planes .set planes * 2 + ((.strat(pixels, first + i) * $401 & $404) / 4 ^ 1)
        .endrepeat
.endmacro

; A tile is known by a symbol that spells out its pixels, whose value is the tile's number.
.macro finish_tile column
        .repeat 8, line
                ITEM {"w%d", line} .set ITEM {"planes_%d_%d_%d", pictures, column, line}
        .endrepeat
        store_tile column, {ITEM {"tile_%d_%X_%X_%X_%X_%X_%X_%X_%X", table, w0, w1, w2, w3, w4, w5, w6, w7}}
.endmacro

.macro store_tile column, known_as
        .if .not (share_tiles .and .defined(known_as))
                known_as .set tiles_used
                tiles_used .set tiles_used + 1
                .lobytes w0, w1, w2, w3, w4, w5, w6, w7
                .hibytes w0, w1, w2, w3, w4, w5, w6, w7
        .endif
        ITEM {"picture_%d_%d_%d", pictures, column, pixel_y / 8} .set known_as
.endmacro

; Puts a picture's top left tile at a column and row of the screen, which wraps from right to left.
.macro place name, left, top
        .repeat ITEM {"rows_%d", name}, row
                .repeat ITEM {"columns_%d", name}, column
                        cell .set (top + row) * 32 + (left + column) .mod 32
                        ITEM {"cell_%d", cell} .set ITEM {"picture_%d_%d_%d", name, column, row}
                .endrepeat
        .endrepeat
.endmacro

; Repeats a picture over the whole width.
.macro place_across name, top
        .repeat 32 / ITEM {"columns_%d", name}, copy
                place name, copy * ITEM {"columns_%d", name}, top
        .endrepeat
.endmacro

; Writes in the letters of `font`, a picture one tile high that shows the characters of `alphabet`.
.macro place_text text, font, alphabet, left, top
        .repeat .strlen(text), i
                .repeat .strlen(alphabet), letter
                        .if .strat(text, i) = .strat(alphabet, letter)
                                ITEM {"cell_%d", top * 32 + left + i} .set ITEM {"picture_%d_%d_0", font, letter}
                        .endif
                .endrepeat
        .endrepeat
.endmacro

; The 960 tile numbers of all that was placed.
.macro nametable
        .repeat 32 * 30, i
                .ifdef ITEM {"cell_%d", i}
                        .byte ITEM {"cell_%d", i}
                .else
                        .byte 0
                .endif
        .endrepeat
.endmacro
