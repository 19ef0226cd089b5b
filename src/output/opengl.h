#pragma once

// Presentation through OpenGL, flat or on the Cube.

#include <cstdint>

struct SDL_Surface;

struct GlOutput {
    uint8_t keep_aspect;  // black bars in fullscreen, instead of stretching
    uint8_t cube;
    SDL_Surface* texture_surface;  // what the filters draw into
    uint32_t texture_id;           // 0 for none

    // Where the picture lies in the window.
    int32_t quad_width, quad_height;
    int32_t quad_x0, quad_y0;
    int32_t quad_x1, quad_y1;

    uint8_t cube_intro_frame;  // counts to 60 while the Cube recedes
    uint8_t glew_ready;
    float cube_angle_x, cube_angle_y;  // in degrees
    float drag_origin_x, drag_origin_y;
};

inline GlOutput gl_output;

// Forgets everything but keep_aspect, which is a setting.
void gl_reset_state();

// Makes a texture surface of `width` x `height` and places the quad on `screen`; when that is an OpenGL
// surface, also makes the texture and the projection. Returns 1 when memory runs out.
[[nodiscard]] int gl_setup(const SDL_Surface* screen, int width, int height, bool fullscreen);

// The PresentFunction of the OpenGL renderers. Returns 0.
int gl_present_frame(SDL_Surface* picture);

// Drops the texture and its surface. Must come before the context goes.
void gl_release();
