; "Lantern Lake": sixteen bars in D major.

.rodata

; A bar to a line, in eighth notes.
melody: .byte Fs5, __,  __,  A5,  E5,  __,  D5,  E5
        .byte Fs5, __,  D5,  __,  B4,  __,  __,  __
        .byte B4,  D5,  G5,  __,  Fs5, __,  D5,  B4
        .byte E5,  __,  __,  __,  __,  __,  A4,  Cs5
        .byte Fs5, __,  __,  A5,  E5,  __,  D5,  E5
        .byte Fs5, __,  A5,  __,  Cs6, __,  A5,  __
        .byte B5,  __,  __,  G5,  D5,  __,  E5,  Fs5
        .byte E5,  __,  __,  __,  __,  __,  Fs5, A5

        .byte B5,  __,  D6,  __,  B5,  A5,  G5,  __
        .byte A5,  __,  Cs6, __,  A5,  G5,  E5,  __
        .byte Fs5, A5,  Cs6, __,  E6,  __,  Cs6, __
        .byte D6,  __,  __,  Cs6, B5,  __,  Fs5, __
        .byte G5,  __,  __,  B5,  Fs5, __,  E5,  __
        .byte D5,  __,  E5,  G5,  B5,  __,  G5,  __
        .byte A5,  __,  __,  __,  E5,  __,  D5,  __
        .byte Cs5, __,  __,  __,  A4,  B4,  Cs5, E5

; Each bar's chord, from its root up.
.define D_MAJOR  D3,  A3,  D4,  Fs4
.define E_MINOR  E3,  B3,  E4,  G4
.define Fs_MINOR Fs3, Cs4, Fs4, A4
.define G_MAJOR  G3,  D4,  G4,  B4
.define A_MAJOR  A3,  Cs4, E4,  A4
.define A_SUS4   A3,  D4,  E4,  A4
.define B_MINOR  B2,  B3,  D4,  Fs4

chords: .byte D_MAJOR, B_MINOR,  G_MAJOR,  A_MAJOR
        .byte D_MAJOR, Fs_MINOR, G_MAJOR,  A_MAJOR
        .byte G_MAJOR, A_MAJOR,  Fs_MINOR, B_MINOR
        .byte E_MINOR, G_MAJOR,  A_SUS4,   A_MAJOR

; What happens in the sixteen steps of every bar.
chord_pattern:  .byte 0, 1, 2, 3, 2, 1, 2, 3, 0, 1, 2, 3, 2, 3, 2, 1            ; which of the chord's notes
bass_pattern:   .byte 0, __, __, 0, __, __, 7, __, 0, __, __, 12, __, __, 7, __ ; semitones above the root
drum_pattern:   .byte "D.ssB.s.D.DsB.ss"                                        ; Drum, shaker, Brush
