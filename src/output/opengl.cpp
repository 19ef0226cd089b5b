#include "output/opengl.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>

#include "output/video.h"
#include "util/buffer.h"

namespace {

// How the filters lay out a pixel at one depth, in SDL's terms and in OpenGL's.
struct PixelFormat {
    int depth;
    uint32_t red_mask, green_mask, blue_mask;
    GLint internal_format;
    GLenum format, type;
};

constexpr std::array<PixelFormat, 4> PIXEL_FORMATS{{
    {15, 0x7C00, 0x03E0, 0x001F, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {16, 0xF800, 0x07E0, 0x001F, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {24, 0xFF0000, 0x00FF00, 0x0000FF, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE},
    {32, 0xFF0000, 0x00FF00, 0x0000FF, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
}};

// The picture fills the top left corner of a texture whose sides are powers of two.
struct {
    PixelFormat pixels;
    int width, height;
    float u, v;  // the picture's share of those
    bool linear;
    bool mipmaps_by_hand;
} texture;

struct Vector {
    float x, y, z;
};

Vector cube_half_extents;
bool quad_has_bars;  // the flat picture leaves bars of the window beside it

struct CubeFace {
    Vector tint;
    Vector bottom_left, bottom_right;  // seen from outside
};

// The box has no lid and no bottom.
constexpr std::array<CubeFace, 4> CUBE_FACES{{
    {{1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},    // front
    {{1, 0, 0}, {1, -1, -1}, {-1, -1, -1}},  // back
    {{0, 1, 0}, {1, -1, 1}, {1, -1, -1}},    // right
    {{0, 0, 1}, {-1, -1, -1}, {-1, -1, 1}},  // left
}};

// The Cube recedes from filling the window, and slows to a halt.
constexpr std::array<float, 60> cube_intro_depths{
    -2.00F, -2.02F, -2.04F, -2.06F, -2.08F,  -2.10F, -2.12F,  -2.14F, -2.16F,  -2.18F, -2.20F,  -2.22F,
    -2.24F, -2.26F, -2.28F, -2.30F, -2.32F,  -2.34F, -2.36F,  -2.38F, -2.40F,  -2.42F, -2.44F,  -2.46F,
    -2.48F, -2.50F, -2.52F, -2.54F, -2.56F,  -2.58F, -2.60F,  -2.62F, -2.64F,  -2.66F, -2.68F,  -2.70F,
    -2.72F, -2.74F, -2.76F, -2.78F, -2.80F,  -2.82F, -2.84F,  -2.86F, -2.88F,  -2.89F, -2.90F,  -2.91F,
    -2.92F, -2.93F, -2.94F, -2.95F, -2.965F, -2.97F, -2.975F, -2.98F, -2.985F, -2.99F, -2.995F, -3.00F};
constexpr int CUBE_UNTURNED_FRAMES = 30;

const PixelFormat& pixel_format_for(int depth) {
    for (const PixelFormat& format : PIXEL_FORMATS) {
        if (format.depth == depth) return format;
    }
    return PIXEL_FORMATS.back();
}

void start_glew() {
    if (gl_output.glew_ready) return;
    const GLenum error = glewInit();
    if (error == GLEW_OK) {
        gl_output.glew_ready = 1;
    } else {
        std::fprintf(stderr, "Error: %s\n", reinterpret_cast<const char*>(glewGetErrorString(error)));
    }
}

// The share of the window's side that is left between two bars.
float share_between_bars(int bar, int side) {
    const int half = side / 2;
    return 1 - static_cast<float>(bar) / static_cast<float>(half);
}

void place_quad(const SDL_Surface& screen, float picture_aspect, bool letterbox) {
    GlOutput& gl = gl_output;
    const auto screen_width = static_cast<float>(screen.w);
    const auto screen_height = static_cast<float>(screen.h);
    const float screen_aspect = screen_width / screen_height;

    gl.quad_width = screen.w;
    gl.quad_height = screen.h;
    if (letterbox && picture_aspect > screen_aspect) {
        gl.quad_height = static_cast<int32_t>(screen_width / picture_aspect);
    } else if (letterbox && picture_aspect < screen_aspect) {
        gl.quad_width = static_cast<int32_t>(picture_aspect * screen_height);
    }
    gl.quad_x0 = (screen.w - gl.quad_width) / 2;
    gl.quad_y0 = (screen.h - gl.quad_height) / 2;
    gl.quad_x1 = gl.quad_x0 + gl.quad_width;
    gl.quad_y1 = gl.quad_y0 + gl.quad_height;
    quad_has_bars = gl.quad_width < screen.w || gl.quad_height < screen.h;

    const float across = share_between_bars(gl.quad_x0, screen.w);
    cube_half_extents = {across, share_between_bars(gl.quad_y0, screen.h), across};
}

// Sets everything that either way of drawing depends on, since the context may be new or used.
void set_up_scene(const SDL_Surface& screen) {
    glClearColor(0, 0, 0, 0);
    glViewport(0, 0, screen.w, screen.h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (gl_output.cube) {
        glFrustum(-1, 1, -1, 1, 2 - cube_half_extents.z, 100);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    } else {
        glOrtho(0, screen.w, screen.h, 0, -1, 1);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(gl_output.cube ? GL_TRUE : GL_FALSE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void choose_sampling(const SDL_Surface& picture) {
    // Mipmaps cost time in every frame, and are looked at only where the picture is drawn smaller.
    const bool shrinks =
        gl_output.cube || gl_output.quad_width < picture.w || gl_output.quad_height < picture.h;
    const bool mipmaps = shrinks && gl_output.glew_ready;
    texture.mipmaps_by_hand = mipmaps && GLEW_VERSION_3_1 && glGenerateMipmap != nullptr;
    if (mipmaps && !texture.mipmaps_by_hand) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);

    texture.linear = video_settings.renderer == RENDERER_OPENGL_BILINEAR;
    const GLint plain = texture.linear ? GL_LINEAR : GL_NEAREST;
    const GLint mipmapped = texture.linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, plain);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? mipmapped : plain);

    // Linear samples reach half a texel over the edge, and must not come round from the other side;
    // nearest ones never leave the picture, and a software renderer samples faster without wrapping.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

[[nodiscard]] int make_texture(const SDL_Surface& picture) {
    texture.width = static_cast<int>(std::bit_ceil<unsigned>(picture.w));
    texture.height = static_cast<int>(std::bit_ceil<unsigned>(picture.h));
    texture.u = static_cast<float>(picture.w) / static_cast<float>(texture.width);
    texture.v = static_cast<float>(picture.h) / static_cast<float>(texture.height);

    // The mipmaps blend in what lies beside the picture, so that must not be left to chance.
    Buffer<uint32_t> black;
    if (black.allocate(static_cast<size_t>(texture.width) * texture.height)) return 1;

    glGenTextures(1, &gl_output.texture_id);
    glBindTexture(GL_TEXTURE_2D, gl_output.texture_id);
    choose_sampling(picture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, texture.pixels.internal_format, texture.width, texture.height, 0,
                 texture.pixels.format, texture.pixels.type, black.data());
    glFinish();
    return 0;
}

void upload(const SDL_Surface& picture) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // as SDL pads its rows
    glPixelStorei(GL_UNPACK_ROW_LENGTH, picture.w);

    // Whatever is asked for beyond the picture comes from its last column or row.
    const auto copy = [&](int x, int y, int width, int height) {
        const uint8_t* source = static_cast<const uint8_t*>(picture.pixels)
                                + std::min(y, picture.h - 1) * picture.pitch
                                + std::min(x, picture.w - 1) * picture.format->BytesPerPixel;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, texture.pixels.format, texture.pixels.type,
                        source);
    };
    copy(0, 0, picture.w, picture.h);

    // Without this margin, linear samples would darken the right and bottom edges.
    const bool right_margin = texture.linear && picture.w < texture.width;
    const bool bottom_margin = texture.linear && picture.h < texture.height;
    if (right_margin) copy(picture.w, 0, 1, picture.h);
    if (bottom_margin) copy(0, picture.h, picture.w, 1);
    if (right_margin && bottom_margin) copy(picture.w, picture.h, 1, 1);

    if (texture.mipmaps_by_hand) glGenerateMipmap(GL_TEXTURE_2D);
}

void draw_flat() {
    const auto corner = [](float u, float v, int x, int y) {
        glTexCoord2f(u, v);
        glVertex2i(x, y);
    };
    const GlOutput& gl = gl_output;
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    corner(0, 0, gl.quad_x0, gl.quad_y0);
    corner(texture.u, 0, gl.quad_x1, gl.quad_y0);
    corner(texture.u, texture.v, gl.quad_x1, gl.quad_y1);
    corner(0, texture.v, gl.quad_x0, gl.quad_y1);
    glEnd();
}

// A wall that stands on the edge from `left` to `right`; it is culled when seen from behind.
void draw_cube_wall(const Vector& tint, const Vector& left, const Vector& right) {
    const auto corner = [](float u, float v, const Vector& foot, float y) {
        const Vector& half = cube_half_extents;
        glTexCoord2f(u, v);
        glVertex3f(foot.x * half.x, y * half.y, foot.z * half.z);
    };
    glColor3f(tint.x, tint.y, tint.z);
    glBegin(GL_QUADS);
    corner(0, texture.v, left, left.y);
    corner(texture.u, texture.v, right, right.y);
    corner(texture.u, 0, right, -right.y);
    corner(0, 0, left, -left.y);
    glEnd();
}

void draw_cube() {
    GlOutput& gl = gl_output;
    if (gl.cube_intro_frame < cube_intro_depths.size()) ++gl.cube_intro_frame;
    glLoadIdentity();
    glTranslatef(0, 0, cube_intro_depths[gl.cube_intro_frame - 1]);
    if (gl.cube_intro_frame > CUBE_UNTURNED_FRAMES) {
        glRotatef(gl.cube_angle_x, 1, 0, 0);
        glRotatef(gl.cube_angle_y, 0, 1, 0);
    }

    // The picture is on the outside; the inside is plain.
    glEnable(GL_TEXTURE_2D);
    for (const CubeFace& face : CUBE_FACES) draw_cube_wall(face.tint, face.bottom_left, face.bottom_right);
    glDisable(GL_TEXTURE_2D);
    for (const CubeFace& face : CUBE_FACES) draw_cube_wall(face.tint, face.bottom_right, face.bottom_left);
}

}  // namespace

void gl_reset_state() {
    gl_release();
    gl_output = {.keep_aspect = gl_output.keep_aspect};
}

int gl_setup(const SDL_Surface* screen, int width, int height, bool fullscreen) {
    gl_release();
    const PixelFormat& pixels = texture.pixels = pixel_format_for(screen->format->BitsPerPixel);
    gl_output.texture_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, pixels.depth,
                                                     pixels.red_mask, pixels.green_mask, pixels.blue_mask, 0);
    if (!gl_output.texture_surface) return 1;
    place_quad(*screen, static_cast<float>(width) / static_cast<float>(height),
               fullscreen && gl_output.keep_aspect);
    if (!(screen->flags & SDL_OPENGL)) return 0;

    start_glew();
    set_up_scene(*screen);
    return make_texture(*gl_output.texture_surface);
}

int gl_present_frame(SDL_Surface* picture) {
    upload(*picture);
    if (gl_output.cube) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        draw_cube();
    } else {
        // The flat picture uses no depth, and paints every pixel but the bars beside it: clearing the
        // rest, and the depth buffer under a closed depth mask above all, costs a software renderer
        // more than drawing the frame.
        if (quad_has_bars) glClear(GL_COLOR_BUFFER_BIT);
        draw_flat();
    }
    SDL_GL_SwapBuffers();
    return 0;
}

void gl_release() {
    if (gl_output.texture_id != 0) glDeleteTextures(1, &gl_output.texture_id);
    gl_output.texture_id = 0;
    SDL_FreeSurface(gl_output.texture_surface);
    gl_output.texture_surface = nullptr;
}
