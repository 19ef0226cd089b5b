#pragma once

// Presentation through OpenGL, flat or on the Cube.

#include <cstdint>

struct GlOutput {
    uint8_t keep_aspect;
    uint8_t cube;
    int32_t quad_x0, quad_y0;  // where the picture starts in the window
    float cube_angle_x, cube_angle_y;
    float drag_origin_x, drag_origin_y;
    int32_t cube_intro_frame;
};

inline GlOutput gl_output;
