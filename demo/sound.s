; The band: a melody on pulse 1, broken chords on pulse 2, a bass on the triangle, a shaker on the noise
; channel and a drum on the DMC. Time is counted in steps, sixteen to a bar.

PULSE1        = $4000
PULSE2        = $4004
TRIANGLE      = $4008
NOISE         = $400C
DMC           = $4010
APU_ENABLE    = $4015
FRAME_COUNTER = $4017

; The registers of a tone channel.
VOLUME = 0
SWEEP  = 1
PERIOD = 2
START  = 3

FIXED_VOLUME = $10
STEADY       = $30              ; a fixed volume, and the note does not run out
DUTY_QUARTER = $40
DUTY_HALF    = $80
SWEEP_OFF    = $08
FIVE_FRAMES  = $00              ; lengths, as a START register takes them
TWO_FRAMES   = $28
TWO_SECONDS  = $08
ENABLE_TONES = $0F
ENABLE_DMC   = $10
NO_FRAME_IRQ = $40
DRUM_RATE    = 13               ; 21 kHz

; Notes are semitones from C2. `s` is for sharp: Fs4.
OCTAVES = 5
.repeat OCTAVES, octave
        .repeat 7, i
                semitone .set octave * 12 + i * 2 - (i > 2)
                ITEM {"%c%d", .strat("CDEFGAB", i), octave + 2} = semitone
                ITEM {"%cs%d", .strat("CDEFGAB", i), octave + 2} = semitone + 1
        .endrepeat
.endrepeat
__ = $FF                        ; the note before goes on

.zeropage
step_time:  .res 1              ; a step begins when this overflows
step:       .res 1              ; the next one; the tune's sixteen bars fill the byte
melody_age: .res 1              ; frames since the note began
step_age:   .res 1

.rodata

; A pulse channel's period is clock / (16 x frequency) - 1. The triangle sounds an octave below it.
.macro periods clock
        period .set clock * 100 / 6541 * 4      ; of C2, 65.41 Hz, in 64ths
        .repeat OCTAVES * 12
                .word (period + 32) / 64 - 1
                period .set period - period * 3678 / 65536      ; divided by the twelfth root of two
        .endrepeat
.endmacro

note_periods:
        periods 1789773
        .res 128 - OCTAVES * 24
        periods 1662607         ; PAL's begin $80 bytes on

; Volumes: the melody's by every four frames, the others' by the frame.
melody_volumes: .byte 11, 12, 10, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3
chord_volumes:  .byte 6, 5, 5, 4, 3, 3, 2, 2, 2, 2

; The drum is a triangle wave whose pitch and height fall. Each bit moves the DMC's level two up or down,
; whichever is towards that wave; it starts and ends at 0.
DRUM_BYTES = 257
.segment "SAMPLES"
.align 64
drum:
        level .set 0
        phase .set 0
        .repeat DRUM_BYTES, i
                bits .set 0
                left .set DRUM_BYTES - 1 - i
                .repeat 8, position
                        phase .set (phase + 150 + left * left / 160) .mod $10000
                        slope .set phase + (phase >= $8000) * ($10000 - 2 * phase)
                        up .set level < slope * left / ($8000 * 5)
                        bits .set bits | up << position
                        level .set level + up * 2 - (level > 0 && up = 0) * 2
                .endrepeat
                .byte bits
        .endrepeat

.code

.proc start_sound
        lda #NO_FRAME_IRQ
        sta FRAME_COUNTER
        lda #ENABLE_TONES
        sta APU_ENABLE
        lda #SWEEP_OFF
        sta PULSE1 + SWEEP
        sta PULSE2 + SWEEP
        lda #DRUM_RATE
        sta DMC
        lda #<((drum - $C000) / 64)
        sta DMC + 2
        lda #DRUM_BYTES / 16
        sta DMC + 3
        lda #$FF
        sta step_time
        rts
.endproc

.proc play_sound
        lda #32                 ; 112 beats a minute at 60 frames a second
        bit pal_console
        bpl :+
        lda #38                 ; and at 50
:       clc
        adc step_time
        sta step_time
        bcc :+
        jsr play_melody
        jsr play_chord
        jsr play_drums
        inc step
:       jsr shape_notes
        jmp play_effects
.endproc

; Starts note A on the channel whose registers are X bytes from pulse 1's.
.proc start_note
        asl
        ora pal_console
        tay
        lda note_periods, y
        sta PULSE1 + PERIOD, x
        lda note_periods + 1, y
        ora #TWO_SECONDS
        sta PULSE1 + START, x
        rts
.endproc

.proc play_melody
        lda step
        lsr
        bcs done                ; it moves in eighth notes
        tay
        lda melody, y
        bmi done
        ldx #0
        stx melody_age
        jmp start_note
done:   rts
.endproc

.proc play_chord
        lda #0
        sta step_age
        lda step
        and #$F0
        lsr
        lsr
        sta temp                ; the bar's four notes in `chords`
        lda step
        and #$0F
        tay
        sty temp + 1
        lda chord_pattern, y
        ora temp
        tay
        lda chords, y
        ldx #PULSE2 - PULSE1
        jsr start_note

        ldy temp + 1
        lda bass_pattern, y
        bmi done
        ldy temp
        clc
        adc chords, y
        ldx #44                 ; quarter frames until the note is cut off
        stx TRIANGLE
        ldx #TRIANGLE - PULSE1
        jmp start_note
done:   rts
.endproc

.proc play_drums
        lda step
        and #$0F
        tax
        lda drum_pattern, x
        cmp #'D'
        bne :+
        lda #ENABLE_TONES
        sta APU_ENABLE
        lda #ENABLE_TONES | ENABLE_DMC
        sta APU_ENABLE
        rts
:       cmp #'s'
        bne :+
        lda #FIXED_VOLUME | 3
        ldx #2
        ldy #TWO_FRAMES
        bne start_noise
:       cmp #'B'
        bne done
        lda #0                  ; the quickest fade
        ldx #5
        ldy #FIVE_FRAMES
        jmp start_noise
done:   rts
.endproc

; A is the volume register, X the pitch (0 is the highest) and Y the length.
.proc start_noise
        sta NOISE + VOLUME
        stx NOISE + PERIOD
        sty NOISE + START
        rts
.endproc

.proc shape_notes
        lda melody_age
        lsr
        lsr
        tay
        lda melody_volumes, y
        ora #STEADY | DUTY_HALF
        sta PULSE1 + VOLUME
        cpy #15
        beq :+
        inc melody_age
:       ldy step_age
        lda chord_volumes, y
        ora #STEADY | DUTY_QUARTER
        sta PULSE2 + VOLUME
        inc step_age
        rts
.endproc

; The firework and the wind take the noise channel from the shaker.
.proc play_effects
        ldx #11
        lda firework_left
        lsr
        bne sound
        lda buttons
        and #PAD_B
        beq done
        ldx #8
        lda #4
sound:  ora #FIXED_VOLUME
        ldy #TWO_FRAMES
        jmp start_noise
done:   rts
.endproc
