; All 64 sprites. The PPU draws eight to a line, so each kind is spread out from top to bottom, and the
; balloon comes first so that it is never the one left out.

BALLOON_PARTS = 12
SPARKS        = 8
BIRDS         = 6               ; of two sprites each
LANTERNS      = 18
FIREFLIES     = 12

; Each kind's place in OAM, four bytes to a sprite.
split_oam   = oam
flame_oam   = split_oam + 4
balloon_oam = flame_oam + 4
spark_oam   = balloon_oam + 4 * BALLOON_PARTS
bird_oam    = spark_oam + 4 * SPARKS
lantern_oam = bird_oam + 8 * BIRDS
firefly_oam = lantern_oam + 4 * LANTERNS
.assert firefly_oam + 4 * FIREFLIES = oam + 256, error, "there are 64 sprites"

.struct Sprite
        top   .byte             ; less one
        tile  .byte
        flags .byte
        left  .byte
.endstruct

BALLOON_COLOURS  = 0
FIRE_COLOURS     = 1
DARK_COLOURS     = 2
FIREWORK_COLOURS = 3
BEHIND           = $20
MIRRORED         = $40
HIDDEN           = $F0          ; as a sprite's top

SKY_TOP         = 66            ; nothing flies higher
LANTERN_SPACING = 9
FIREWORK_FRAMES = 32

.zeropage
firework_left:  .res 1          ; frames to go
flock_x:        .res 1
wind_x:         .res 1          ; how far the air has carried what floats in it

.bss
lantern_y:      .res LANTERNS
spark_x:        .res SPARKS
spark_y:        .res SPARKS

.rodata

; One turn in 64 steps, from 0 to 16: two arcs of a parabola are as good as a sine here.
wave:   .repeat 64, i
                .byte 8 + (1 - i / 32 * 2) * (((i .mod 32) * (32 - i .mod 32) + 16) / 32)
        .endrepeat

; Sprite 0 is one pixel, hidden behind the foot of the first R in the hint.
split_sprite:   .byte 62 - 1, DOT, BEHIND, 14 * 8 + 1

.code

.proc start_actors
        lda #HIDDEN
        ldx #0
:       sta oam, x
        inx
        bne :-
        ldx #3
:       lda split_sprite, x
        sta split_oam, x
        dex
        bpl :-

        lda #64
        sta balloon_x
        lda #100
        sta balloon_y
        lda #150
        sta flock_x

        lda #SKY_TOP
        ldx #LANTERNS - 1
:       clc
        adc #LANTERN_SPACING
        sta lantern_y, x
        dex
        bpl :-
        rts
.endproc

.proc move_actors
        jsr blow_wind
        jsr steer_balloon
        jsr draw_balloon
        jsr move_firework
        jsr move_birds
        jsr move_lanterns
        jmp move_fireflies
.endproc

.proc blow_wind
        lda buttons
        and #PAD_B
        beq calm
        dec wind_x
        dec wind_x
        dec flock_x
calm:   lda frame
        and #3
        bne :+
        dec wind_x
:       rts
.endproc

; While `button` is held, takes two steps unless the balloon is at `limit`.
.macro steer button, position, step, limit
        lda buttons
        and #button
        beq :+
        lda position
        cmp #limit
        beq :+
        step position
        step position
:
.endmacro

.proc steer_balloon
        steer PAD_LEFT,  balloon_x, dec, 8
        steer PAD_RIGHT, balloon_x, inc, 222
        steer PAD_UP,    balloon_y, dec, SKY_TOP
        steer PAD_DOWN,  balloon_y, inc, 180
        rts
.endproc

.proc draw_balloon
        ldx #BALLOON_PARTS - 1
        ldy #4 * (BALLOON_PARTS - 1)
part:   lda balloon_y
        clc
        adc part_top, x
        sta balloon_oam + Sprite::top, y
        txa
        clc
        adc #BALLOON
        sta balloon_oam + Sprite::tile, y
        lda part_colours, x
        sta balloon_oam + Sprite::flags, y
        lda balloon_x
        adc part_left, x
        sta balloon_oam + Sprite::left, y
        .repeat 4
                dey
        .endrepeat
        dex
        bpl part

        lda balloon_y
        clc
        adc #21
        sta flame_oam + Sprite::top
        lda frame
        lsr
        lsr
        and #1
        clc
        adc #FLAME
        sta flame_oam + Sprite::tile
        lda #FIRE_COLOURS
        sta flame_oam + Sprite::flags
        lda balloon_x
        adc #8
        sta flame_oam + Sprite::left
        rts

part_left:      .byte   0,   8,  16,  0, 8, 16,   0,  8, 16,   0,  8, 16
part_top:       .byte <-1, <-1, <-1,  7, 7,  7,  15, 15, 15,  23, 23, 23
part_colours:   .res 9, ::BALLOON_COLOURS
                .res 3, ::DARK_COLOURS
.endproc

; A ring of sparks that spreads from the balloon, quickly at first, and burns down.
.proc move_firework
        lda pressed
        and #PAD_A
        beq :+
        jsr light
:       lda firework_left
        beq done
        dec firework_left

        ldx #SPARKS - 1
        ldy #4 * (SPARKS - 1)
spark:  lda firework_left
        cmp #FIREWORK_FRAMES * 3 / 4
        bcs fly
        lsr
        bcs draw
fly:    lda spark_y, x
        cmp #HIDDEN
        beq draw
        clc
        adc speed_y, x
        sta spark_y, x
        lda spark_x, x
        clc
        adc speed_x, x
        sta spark_x, x
        cmp #250                ; about to leave by either side
        bcs put_out
        lda spark_y, x
        cmp #SKY_TOP
        bcc put_out
        cmp #232
        bcc draw
put_out:
        lda #HIDDEN
        sta spark_y, x
draw:   lda firework_left
        bne :+
        lda #HIDDEN
        sta spark_y, x
:       lda spark_y, x
        sta spark_oam + Sprite::top, y
        lda firework_left
        lsr
        lsr
        lsr
        clc
        adc #SPARK
        sta spark_oam + Sprite::tile, y
        lda #FIREWORK_COLOURS
        sta spark_oam + Sprite::flags, y
        lda spark_x, x
        sta spark_oam + Sprite::left, y
        .repeat 4
                dey
        .endrepeat
        dex
        bpl spark
done:   rts

light:  lda #FIREWORK_FRAMES
        sta firework_left
        ldx #SPARKS - 1
:       lda balloon_x
        clc
        adc #8
        sta spark_x, x
        lda balloon_y
        adc #8
        sta spark_y, x
        dex
        bpl :-
        rts

speed_x:        .byte 3, 2, 0, <-2, <-3, <-2,   0,   2
speed_y:        .byte 0, 2, 3,   2,   0, <-2, <-3, <-2
.endproc

; A skein of birds, each a wing and its mirror image, a little behind the one before in its beat.
.proc move_birds
        lda frame
        lsr
        bcc :+
        inc flock_x
:       ldx #BIRDS - 1
bird:   txa
        asl
        asl
        adc frame
        lsr
        and #63
        tay
        lda wave, y
        lsr
        lsr
        clc
        adc bird_top, x
        sta temp
        tya
        lsr
        lsr
        and #3
        clc
        adc #WING
        sta temp + 1

        txa
        asl
        asl
        asl
        tay
        lda temp
        sta bird_oam + Sprite::top, y
        sta bird_oam + 4 + Sprite::top, y
        lda temp + 1
        sta bird_oam + Sprite::tile, y
        sta bird_oam + 4 + Sprite::tile, y
        lda #DARK_COLOURS
        sta bird_oam + Sprite::flags, y
        lda #DARK_COLOURS | MIRRORED
        sta bird_oam + 4 + Sprite::flags, y
        lda flock_x
        sec
        sbc bird_lag, x
        sta bird_oam + Sprite::left, y
        clc
        adc #7
        sta bird_oam + 4 + Sprite::left, y
        dex
        bpl bird
        rts

bird_top:       .byte 76, 85, 94, 103, 112, 121
bird_lag:       .byte 54, 36, 18,   0,  22,  44
.endproc

; Lanterns rise from below the screen, swaying and flickering, and dwindle into the distance.
.proc move_lanterns
        ldx #LANTERNS - 1
lantern:
        txa
        eor frame
        and #3
        bne sway_it
        dec lantern_y, x
        lda lantern_y, x
        cmp #SKY_TOP
        bne sway_it
        lda #SKY_TOP + LANTERNS * LANTERN_SPACING
        sta lantern_y, x
sway_it:
        lda lantern_y, x
        and #63
        tay
        lda wave, y
        lsr
        adc lantern_left, x
        clc
        adc wind_x
        sta temp

        lda lantern_y, x
        lsr
        lsr
        lsr
        lsr
        tay
        lda frame
        adc lantern_left, x
        and #8
        cmp #8
        lda size_by_height - SKY_TOP / 16, y
        adc #LANTERN
        sta temp + 1

        txa
        asl
        asl
        tay
        lda lantern_y, x
        sta lantern_oam + Sprite::top, y
        lda temp + 1
        sta lantern_oam + Sprite::tile, y
        lda #FIRE_COLOURS
        sta lantern_oam + Sprite::flags, y
        lda temp
        sta lantern_oam + Sprite::left, y
        dex
        bpl lantern
        rts

size_by_height: .byte 6, 4, 4, 2, 2, 2, 0, 0, 0, 0, 0
lantern_left:   .repeat ::LANTERNS, i
                        .byte <(i * 158 + i * i .mod 7 * 6)
                .endrepeat
.endproc

; Fireflies circle over the shore and glow in turn.
.proc move_fireflies
        ldx #FIREFLIES - 1
firefly:
        lda frame
        lsr
        adc firefly_left, x
        and #63
        tay
        lda wave, y
        lsr
        adc firefly_top, x
        sta temp
        tya
        adc #16
        and #63
        tay
        lda wave, y
        adc firefly_left, x
        sec
        sbc layer_x + SHORE
        sta temp + 1
        tya
        lsr
        lsr
        and #3
        clc
        adc #FIREFLY
        pha

        txa
        asl
        asl
        tay
        lda temp
        sta firefly_oam + Sprite::top, y
        pla
        sta firefly_oam + Sprite::tile, y
        lda #FIRE_COLOURS
        sta firefly_oam + Sprite::flags, y
        lda temp + 1
        sta firefly_oam + Sprite::left, y
        dex
        bpl firefly
        rts

firefly_top:    .repeat ::FIREFLIES, i
                        .byte 182 + i * 3
                .endrepeat
firefly_left:   .repeat ::FIREFLIES, i
                        .byte <(i * 107)
                .endrepeat
.endproc
