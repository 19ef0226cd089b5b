; Lantern Lake, Tovak's demo cartridge. Mapper 0, for NTSC and PAL consoles.
;
; The pad flies the balloon, A lets off a firework and B calls up the wind.
;
; Tests rely on these:
;   $0000, $0001  the balloon's left and top edge on the screen. It starts at 64, 100, moves two pixels a
;                 frame while a direction is held, and otherwise rests.
;   colour $2A    bright green, is the balloon's alone.
;   lines 0-63    are the panel, which never changes.

PPU_CONTROL = $2000
PPU_MASK    = $2001
PPU_STATUS  = $2002
OAM_ADDRESS = $2003
PPU_SCROLL  = $2005
PPU_ADDRESS = $2006
PPU_DATA    = $2007
OAM_DMA     = $4014
PAD_PORT    = $4016

NMI_ON             = $80
BACKGROUND_TABLE_1 = $10
SPRITE_TABLE_1     = $08
SHOW_EVERYTHING    = $1E

PAD_A     = $80
PAD_B     = $40
PAD_UP    = $08
PAD_DOWN  = $04
PAD_LEFT  = $02
PAD_RIGHT = $01

oam = $0200

.segment "HEADER"
        .byte "NES", $1A, 1, 1, 0

.segment "VECTORS"
        .word nmi, reset, irq

.zeropage
balloon_x:   .res 1
balloon_y:   .res 1
frame:       .res 1             ; counted by the NMI
pal_console: .res 1             ; $80 on PAL, 0 on NTSC
buttons:     .res 1             ; held now
pressed:     .res 1             ; held now, but not a frame ago
temp:        .res 2

.include "pictures.s"
.include "panel.s"
.include "sprites.s"
.include "landscape.s"
.include "screen.s"
.include "scroll.s"
.include "actors.s"
.include "sound.s"
.include "tune.s"

.code

.proc reset
        sei
        cld
        ldx #$FF
        txs
        inx
        stx PPU_CONTROL
        stx PPU_MASK
        txa
clear:  sta $00, x
        sta $0300, x
        inx
        bne clear

        bit PPU_STATUS          ; the PPU needs two frames to warm up
:       bit PPU_STATUS
        bpl :-
:       bit PPU_STATUS
        bpl :-

        jsr load_screen
        jsr start_actors
        jsr start_sound
        bit PPU_STATUS
        lda #NMI_ON
        sta PPU_CONTROL
        jsr detect_console
        jsr wait_for_nmi
        lda #SHOW_EVERYTHING
        sta PPU_MASK

        ; Scrolling takes all the CPU's time from the panel down to the wall; the rest is done around it.
frame_loop:
        jsr read_pad
        jsr move_actors
        jsr scroll_layers
        jsr move_layers
        jsr play_sound
        jsr wait_for_nmi
        jmp frame_loop
.endproc

; Hands the sprites to the PPU and sets it up for the panel.
.proc nmi
        pha
        lda #0
        sta OAM_ADDRESS
        sta PPU_SCROLL
        sta PPU_SCROLL
        lda #>oam
        sta OAM_DMA
        lda #NMI_ON | SPRITE_TABLE_1 | BACKGROUND_TABLE_1
        sta PPU_CONTROL
        inc frame
        pla
        rti
.endproc

irq:    rti

.proc wait_for_nmi
        lda frame
:       cmp frame
        beq :-
        rts
.endproc

; A frame is 29,781 cycles on NTSC and 33,248 on PAL: only on NTSC do 31,000 reach into the next one.
.proc detect_console
        jsr wait_for_nmi
        lda frame
        ldx #0
        ldy #24
:       dex
        bne :-
        dey
        bne :-
        cmp frame
        bne ntsc
        lda #$80
        sta pal_console
ntsc:   rts
.endproc

; A DMC fetch can make the pad skip a button, so it is read until two readings agree.
.proc read_pad
        jsr read_once
again:  sta temp + 1
        jsr read_once
        cmp temp + 1
        bne again
        tax
        eor buttons
        stx buttons
        and buttons
        sta pressed
        rts

read_once:
        lda #1
        sta PAD_PORT
        sta temp                ; this bit falls out after eight buttons
        lsr
        sta PAD_PORT
:       lda PAD_PORT
        lsr
        rol temp
        bcc :-
        lda temp
        rts
.endproc
