/*
 * Drives the video output from a painted test screen to the finished picture, and checks sizes,
 * colours and the settings that come out of each request. A test starts the output with chosen
 * settings, changes them through video_set_mode or a restart, draws a frame, and looks at pixels
 * in the four coloured quarters. The picture is read either straight from the video code or, once
 * a virtual display has been started, from a screenshot of that display. Settings, screen rows and
 * OpenGL state are globals, so the fixture puts the booted settings back after each test. The
 * virtual display has to be started before the output that is to appear on it.
 */
#include "output/video.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

#include "core/host.h"
#include "output/opengl.h"
#include "output/palette.h"
#include "support/console.h"
#include "support/display.h"

// Null without LeakSanitizer.
extern "C" [[gnu::weak]] void __lsan_do_leak_check();

namespace {

using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using Size = std::pair<int, int>;

// Passed to video_set_mode in place of a scale, filter, fullscreen flag or palette that the
// request leaves as it is.
constexpr uint8_t KEEP = VIDEO_KEEP;
// These are screen values, not colours: they go into the screen rows and also index palette_rgb,
// so the expected colour follows whichever palette is in force.
constexpr uint16_t RED = 0x16, GREEN = 0x2A, BLUE = 0x12, WHITE = 0x30;
constexpr Rgb BLACK{0, 0, 0};

Size size_of(const VideoPicture& picture) { return {picture.width, picture.height}; }
Size mode_size() { return {video_settings.mode_width, video_settings.mode_height}; }

Rgb colour_at(const VideoPicture& picture, int x, int y) {
    // Rows are packed, three bytes to a pixel, with no padding between them: in a picture 1024
    // wide, pixel (511, 0) starts at byte 1533 and pixel (0, 1) at byte 3072.
    const uint8_t* rgb = &picture.rgb.at((y * picture.width + x) * 3);
    return {rgb[0], rgb[1], rgb[2]};
}

MATCHER_P2(IsNear, other, margin, "") {
    // The margin bounds the worst single channel, not the sum of the three differences.
    return std::max({abs(arg.r - other.r), abs(arg.g - other.g), abs(arg.b - other.b)}) <= margin;
}

// Red and green above, blue and white below.
void paint_quarters() {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        std::fill_n(ppu_screen_rows[y], 128, y < 120 ? RED : BLUE);
        std::fill_n(ppu_screen_rows[y] + 128, 128, y < 120 ? GREEN : WHITE);
    }
}

// Looks at the four corner pixels of the rectangle that leaves these borders.
void expect_quarters(const VideoPicture& picture, int margin = 0, int left = 0, int top = 0) {
    // The borders are taken as equal on opposite sides. With a picture 640 x 360 and a left border
    // of 128, the right-hand samples are at column 511 and the bottom ones at row 359.
    const int right = picture.width - 1 - left, bottom = picture.height - 1 - top;
    EXPECT_THAT(colour_at(picture, left, top), IsNear(palette_rgb[RED], margin));
    EXPECT_THAT(colour_at(picture, right, top), IsNear(palette_rgb[GREEN], margin));
    EXPECT_THAT(colour_at(picture, left, bottom), IsNear(palette_rgb[BLUE], margin));
    EXPECT_THAT(colour_at(picture, right, bottom), IsNear(palette_rgb[WHITE], margin));
}

// Reads the picture from the video code itself, so it works without a virtual display. A failed
// draw is reported but the read still goes ahead; with no mode set the draw returns 0 and the
// picture has width 0.
VideoPicture filtered() {
    EXPECT_EQ(video_draw_frame(), 0);
    return video_read_picture();
}

// Boots the console once per test and paints the quarters. The display is a member, so it is
// destroyed after TearDown has run, and the video output that was using it is shut down while its
// server still exists.
class Video : public testing::Test {
protected:
    void SetUp() override {
        boot();
        booted = video_settings;
        paint_quarters();
    }

    void TearDown() override {
        // Both globals must be reset before the restart below, which would otherwise bring the
        // booted settings up in a window of the test's own.
        video_own_window = false;
        gl_output.keep_aspect = 0;
        EXPECT_EQ(start(booted), 0);
    }

    // Replaces the whole settings structure, so fields that a test does not name fall back to the
    // structure's defaults and nothing carries over from the mode before. Returns what video_init
    // returns: 0 when the mode is up, 1 in the failures tested here.
    [[nodiscard]] static int start(const VideoSettings& settings) {
        video_quit();
        video_settings = settings;
        return video_init();
    }

    // With the real SDL video from here on.
    void use_display(const std::string& screen = "1024x960x24",
                     const std::vector<std::string>& options = {}) {
        // The output has to let go of the current display first, because emplace destroys any
        // earlier server before it starts the new one.
        video_quit();
        // Xlib and Mesa leak at each start, partly in code unloaded before a suppression could name it, and
        // the leak scan at exit can fault on the threads Mesa leaves. So the process is scanned here, before
        // either is loaded, and never again.
        if (__lsan_do_leak_check) __lsan_do_leak_check();
        display.emplace(screen, options);
        // A fatal failure here returns from this helper alone. The calling test goes on, with
        // video_own_window left as it was.
        ASSERT_TRUE(display->running());
        video_own_window = true;
    }

    VideoPicture window() {
        if (video_settings.renderer == RENDERER_SOFTWARE) {
            // Locking waits for the server to finish drawing.
            SDL_LockSurface(SDL_GetVideoSurface());
            SDL_UnlockSurface(SDL_GetVideoSurface());
        } else {
            // Blocks until the OpenGL commands have been carried out, so the screenshot cannot be
            // taken ahead of them.
            glFinish();
            EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
        }
        return display->screenshot(video_settings.mode_width, video_settings.mode_height);
    }

    // Draws a frame and returns what has reached the display.
    VideoPicture presented() {
        EXPECT_EQ(video_draw_frame(), 0);
        return window();
    }

    // The monitor size is set by hand before the switch, since a fullscreen mode takes its size
    // from it. A test can thus pretend to have any monitor.
    static void enter_fullscreen(int width, int height) {
        video_settings.monitor_width = width;
        video_settings.monitor_height = height;
        video_set_mode(KEEP, KEEP, 1, KEEP, false);
    }

    // Changing the field does nothing by itself: the subsystem has to be restarted and the mode
    // set again. If that fails, the renderer found in the settings afterwards is the earlier one.
    static void set_renderer(Renderer renderer) {
        video_settings.renderer = renderer;
        video_restart_subsystem();
        video_set_mode(KEEP, KEEP, KEEP, KEEP, true);
    }

    VideoSettings booted;
    std::optional<VirtualDisplay> display;
};

// Window is the size of the mode and drawn the size of the filtered picture. They differ where
// OpenGL does part of the enlarging: at 4x the NTSC filter draws 602 x 480 and the window is 1204
// x 960. Overscan takes 17 columns and 16 rows off the 256 x 240 screen. The Zapper factor ignores
// that crop: the 556-wide NTSC window still has 602 / 256 = 2.3515625.
TEST_F(Video, GeometryFollowsScaleFilterOverscanAndRenderer) {
    const struct {
        VideoSettings settings;
        Size window, drawn;
        float zapper_x;
    } cases[] = {
        // clang-format off
        {{.scale = 1}, {256, 240}, {256, 240}, 1},
        {{.scale = 1, .overscan = OVERSCAN_ON}, {239, 224}, {239, 224}, 1},
        {{.scale = 3, .overscan = OVERSCAN_DEFAULT, .overscan_default = 1}, {717, 672}, {717, 672}, 3},
        {{.scale = 3, .overscan = OVERSCAN_OFF, .overscan_default = 1}, {768, 720}, {768, 720}, 3},
        {{.scale = 2, .filter = FILTER_NTSC}, {602, 480}, {602, 480}, 2.3515625},
        {{.scale = 2, .overscan = OVERSCAN_ON, .filter = FILTER_NTSC}, {556, 448}, {556, 448}, 2.3515625},
        {{.scale = 3, .overscan = OVERSCAN_ON, .filter = FILTER_NTSC}, {793, 672}, {793, 672}, 860 / 256.0},
        {{.scale = 4, .filter = FILTER_NTSC, .renderer = RENDERER_OPENGL}, {1204, 960}, {602, 480}, 1204 / 256.0},
        {{.scale = 4, .overscan = OVERSCAN_ON, .filter = FILTER_BILINEAR, .renderer = RENDERER_OPENGL},
         {956, 896}, {478, 448}, 4},
        {{.scale = 3, .filter = FILTER_HQ3X, .renderer = RENDERER_OPENGL}, {768, 720}, {768, 720}, 3},
        {{.scale = 4, .filter = FILTER_SCALE4X}, {1024, 960}, {1024, 960}, 4},
        {{.scale = 1, .renderer = RENDERER_OPENGL}, {256, 240}, {256, 240}, 1},
        // clang-format on
    };
    for (const auto& c : cases) {
        // The loop variable is a reference into the array, so the difference of the addresses is
        // the number of the case.
        SCOPED_TRACE(&c - cases);
        ASSERT_EQ(start(c.settings), 0);
        EXPECT_EQ(mode_size(), c.window);
        EXPECT_FLOAT_EQ(video_settings.zapper_x_factor, c.zapper_x);
        EXPECT_FLOAT_EQ(video_settings.zapper_y_factor, c.settings.scale);
        const VideoPicture picture = filtered();
        EXPECT_EQ(size_of(picture), c.drawn);
        // The NTSC filter darkens the lines in between.
        expect_quarters(picture, c.settings.filter == FILTER_NTSC ? 32 : 0, 42, 42);
    }
}

// The steps build on one another, so their order matters: each request meets the scale and filter
// left by the one before. At 1x a filter is refused. A new scale swaps Scale2x for Scale3x, and
// HQ4x for HQ2x. NTSC at 2x turns down both 1x and 4x, and so does a request for 4x with no
// filter, which changes the filter but leaves the scale at 2.
TEST_F(Video, ScaleAndFilterRequestsAreReconciled) {
    const struct {
        uint8_t ask_scale, ask_filter;
        int scale;
        FilterKind filter;
        int width;
    } steps[] = {
        {KEEP, FILTER_NTSC, 1, FILTER_NONE, 256},
        {KEEP, FILTER_BILINEAR, 1, FILTER_NONE, 256},
        {2, FILTER_SCALE2X, 2, FILTER_SCALE2X, 512},
        {3, KEEP, 3, FILTER_SCALE3X, 768},
        {4, FILTER_HQ4X, 4, FILTER_HQ4X, 1024},
        {2, KEEP, 2, FILTER_HQ2X, 512},
        {KEEP, FILTER_NTSC, 2, FILTER_NTSC, 602},
        {1, KEEP, 2, FILTER_NTSC, 602},
        {4, FILTER_NONE, 2, FILTER_NONE, 512},
        {4, FILTER_NTSC, 2, FILTER_NTSC, 602},
        {3, FILTER_SCALE3X, 3, FILTER_SCALE3X, 768},
        {KEEP, FILTER_NONE, 3, FILTER_NONE, 768},
        {1, KEEP, 1, FILTER_NONE, 256},
    };
    ASSERT_EQ(start({.scale = 1}), 0);
    for (const auto& step : steps) {
        SCOPED_TRACE(&step - steps);
        video_set_mode(step.ask_scale, step.ask_filter, KEEP, KEEP, false);
        EXPECT_EQ(video_settings.scale, step.scale);
        EXPECT_EQ(video_settings.filter, step.filter);
        const VideoPicture picture = filtered();
        EXPECT_EQ(picture.width, step.width);
        expect_quarters(picture, step.filter == FILTER_NTSC ? 32 : 0, 42, 42);
    }

    // A settings file may hold a filter at 1x. Refusing it there would leave no mode to start with.
    ASSERT_EQ(start({.scale = 1, .filter = FILTER_BILINEAR}), 0);
    EXPECT_EQ(video_settings.scale, 2);
    EXPECT_EQ(video_settings.filter, FILTER_BILINEAR);
    EXPECT_EQ(size_of(filtered()), Size(512, 480));
}

TEST_F(Video, PaletteAndNtscFormatReachThePicture) {
    ASSERT_EQ(start({.scale = 2, .filter = FILTER_NTSC}), 0);
    const VideoPicture composite = filtered();
    video_settings.ntsc_format = NTSC_RGB;
    // The new signal format is taken up without setting a mode; the picture after it must differ
    // from the composite one.
    video_refresh_ntsc_format();
    EXPECT_TRUE(filtered().rgb != composite.rgb);

    video_set_mode(KEEP, FILTER_NONE, KEEP, PALETTE_MONO, false);
    // Pixel (0, 0) lies in the red quarter, so equal channels there show that the palette changed.
    // The test for more than zero rules out a black picture.
    const Rgb grey = colour_at(filtered(), 0, 0);
    EXPECT_TRUE(grey.r == grey.g && grey.g == grey.b && grey.r > 0);
}

// The quad is the rectangle of the window that the picture fills. On 1920 x 1080 a 512 x 480
// picture grows by 1080 / 480 = 2.25 to 1152 wide, which leaves (1920 - 1152) / 2 = 384 on either
// side. The Zapper factors follow the quad and not the monitor: 1152 / 256 = 4.5.
TEST_F(Video, FullscreenIsLetterboxedOrStretched) {
    const auto quad = [] {
        return std::array{gl_output.quad_x0, gl_output.quad_y0, gl_output.quad_x1, gl_output.quad_y1};
    };
    gl_output.keep_aspect = 1;
    ASSERT_EQ(start({.scale = 2, .renderer = RENDERER_OPENGL}), 0);
    EXPECT_EQ(quad(), (std::array{0, 0, 512, 480}));

    enter_fullscreen(1920, 1080);
    EXPECT_EQ(mode_size(), Size(1920, 1080));
    EXPECT_EQ(quad(), (std::array{384, 0, 1536, 1080}));
    EXPECT_FLOAT_EQ(video_settings.zapper_x_factor, 4.5);
    EXPECT_FLOAT_EQ(video_settings.zapper_y_factor, 4.5);

    gl_output.keep_aspect = 0;
    // Repeats the current mode so that the quad is worked out again with the new aspect setting.
    video_set_mode(KEEP, KEEP, KEEP, KEEP, false);
    EXPECT_EQ(quad(), (std::array{0, 0, 1920, 1080}));

    gl_output.keep_aspect = 1;
    // Leaves fullscreen at 2x before NTSC is chosen, so the picture that meets the upright monitor
    // is 602 x 480. The bars are then above and below: (1920 - 861) / 2 gives 529, and 529 + 861 =
    // 1390.
    video_set_mode(2, KEEP, 0, KEEP, false);
    video_set_mode(KEEP, FILTER_NTSC, KEEP, KEEP, false);
    enter_fullscreen(1080, 1920);
    EXPECT_EQ(quad(), (std::array{0, 529, 1080, 1390}));  // 1080 x 480 / 602 = 861.1
}

TEST_F(Video, FullscreenCanBeLeftAfterAFilterWasChosenInIt) {
    ASSERT_EQ(start({.scale = 1, .renderer = RENDERER_OPENGL}), 0);
    enter_fullscreen(800, 600);
    video_set_mode(3, FILTER_HQ3X, KEEP, KEEP, false);
    EXPECT_EQ(mode_size(), Size(800, 600));
    // A filter cannot run at 1x, so the request ends at 2x with HQ3x exchanged for HQ2x, and the
    // window is 512 x 480.
    video_set_mode(1, KEEP, 0, KEEP, false);
    EXPECT_EQ(video_settings.fullscreen, 0);
    EXPECT_EQ(video_settings.filter, FILTER_HQ2X);
    EXPECT_EQ(mode_size(), Size(512, 480));
}

TEST_F(Video, EveryRendererShowsThePictureTheRightWayUp) {
    use_display();
    ASSERT_EQ(start({.scale = 4}), 0);
    expect_quarters(presented());
    // std::signal returns the handler that was in place, so SIG_DFL shows that starting SDL left
    // none of its own behind.
    EXPECT_EQ(std::signal(SIGTERM, SIG_DFL), SIG_DFL) << "SDL must not swallow the signal";

    set_renderer(RENDERER_OPENGL);
    const VideoPicture sharp = presented();
    expect_quarters(sharp);
    // Red covers 128 * 4 = 512 columns, so column 511 is its last one. Without smoothing it must
    // be pure red.
    EXPECT_EQ(colour_at(sharp, 511, 0), palette_rgb[RED]);

    set_renderer(RENDERER_OPENGL_BILINEAR);
    const VideoPicture smooth = presented();
    expect_quarters(smooth);
    // With two window pixels to a texture pixel, the centre of column 511 is at 511.5 / 2 =
    // 255.75, a quarter of the way from texel centre 255.5 to 256.5: three parts red and one part
    // green.
    const int quarter_way = (3 * palette_rgb[RED].g + palette_rgb[GREEN].g) / 4;
    EXPECT_NEAR(colour_at(smooth, 511, 0).g, quarter_way, 2);

    set_renderer(RENDERER_SOFTWARE);
    expect_quarters(presented());
}

TEST_F(Video, OpenGlFullscreenHasBarsAndSurvivesARestart) {
    use_display();
    gl_output.keep_aspect = 1;
    ASSERT_EQ(start({.scale = 4, .filter = FILTER_SCALE4X, .renderer = RENDERER_OPENGL}), 0);
    enter_fullscreen(640, 360);  // small enough for the mipmaps to be used
    video_draw_frame();          // Mesa learns of a window's new size only when it swaps the buffers
    for (int pass = 0; pass < 2; ++pass) {
        const VideoPicture picture = presented();
        // The picture is 360 high and 256 * 1.5 = 384 wide, so the bars are (640 - 384) / 2 = 128
        // columns. Columns 127 and 512 are the first black ones on either side.
        expect_quarters(picture, 0, 128, 0);
        EXPECT_EQ(colour_at(picture, 127, 0), BLACK);
        EXPECT_EQ(colour_at(picture, 512, 359), BLACK);
        set_renderer(RENDERER_OPENGL);  // as a change of VSync does
    }
}

// 239 pixels leave padding at the end of each row at all of these depths.
TEST_F(Video, OpenGlTakesEveryDepth) {
    use_display();
    ASSERT_EQ(start({.scale = 1, .overscan = OVERSCAN_ON, .renderer = RENDERER_OPENGL}), 0);
    for (const int depth : {15, 16, 24}) {
        SCOPED_TRACE(depth);
        // Copies the real surface and gives the copy a format that holds nothing but a depth, so
        // gl_setup can be asked for a texture of that depth whatever the display has.
        SDL_Surface screen = *SDL_GetVideoSurface();
        SDL_PixelFormat format{.BitsPerPixel = static_cast<uint8_t>(depth)};
        screen.format = &format;
        ASSERT_EQ(gl_setup(&screen, 239, 224, false), 0);
        SDL_Surface* texture = gl_output.texture_surface;
        // Five bits hold 248 as 31, which widens back to 255, so a margin of 8 allows for the
        // rounding at 15 and 16 bits.
        const Rgb colour{248, 128, 0};
        SDL_Rect left_half{0, 0, 120, 224};
        SDL_FillRect(texture, &left_half, SDL_MapRGB(texture->format, colour.r, colour.g, colour.b));
        gl_present_frame(texture);

        // The bottom row is checked because a wrong row length shifts each row a little further
        // and shows most there.
        const VideoPicture picture = window();
        EXPECT_THAT(colour_at(picture, 119, 223), IsNear(colour, 8));
        EXPECT_EQ(colour_at(picture, 120, 223), BLACK);
    }
}

// The cube's frame counter and angles are set by hand to reach chosen moments of the animation.
// Borders of 64 columns and 60 rows mean a face of half the window's size: 256 / 4 = 64 and 240 /
// 4 = 60.
TEST_F(Video, CubeRecedesThenTurnsAndGivesWayToTheFlatPicture) {
    use_display();
    ASSERT_EQ(start({.scale = 1, .renderer = RENDERER_OPENGL}), 0);
    gl_output.cube = 1;
    gl_output.cube_angle_y = -90;
    video_set_mode(KEEP, KEEP, KEEP, KEEP, false);
    expect_quarters(presented(), 0, 2, 2);

    gl_output.cube_intro_frame = 29;
    expect_quarters(presented(), 0, 64, 64);
    // Pixel (150, 150) is in the white quarter, so with this side's tint the green channel is all
    // that is left of white.
    const Rgb green_side{0, palette_rgb[WHITE].g, 0};
    EXPECT_EQ(colour_at(presented(), 150, 150), green_side);

    // At rest the near face is twice as far away as the window, and so half its size.
    gl_output.cube_intro_frame = 59;
    gl_output.cube_angle_y = 0;
    presented();
    const VideoPicture at_rest = presented();
    expect_quarters(at_rest, 0, 64, 60);
    EXPECT_EQ(colour_at(at_rest, 63, 120), BLACK);

    // Through the open top, the inside of the back wall is plain red.
    gl_output.cube_angle_x = 90;
    EXPECT_EQ(colour_at(presented(), 128, 70), (Rgb{255, 0, 0}));

    gl_output.cube = 0;
    video_set_mode(KEEP, KEEP, KEEP, KEEP, false);
    expect_quarters(presented());
}

TEST_F(Video, WithoutOpenGlAChangeIsUndoneAndAStartFails) {
    use_display("640x480x24", {"-extension", "GLX"});
    ASSERT_EQ(start({.scale = 2}), 0);
    CaptureStderr();
    // The server runs without GLX, so this change must fail, report why, and leave the software
    // renderer working.
    set_renderer(RENDERER_OPENGL);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("SDL_SetVideoMode failed : "));
    EXPECT_EQ(video_settings.renderer, RENDERER_SOFTWARE);
    expect_quarters(presented());

    // When not even the old mode comes back, nothing is drawn until a later change succeeds.
    {
        const ScopedVariable no_display{"DISPLAY", ""};
        CaptureStderr();
        set_renderer(RENDERER_OPENGL);
        GetCapturedStderr();
        EXPECT_EQ(filtered().width, 0);
    }
    video_set_mode(KEEP, KEEP, KEEP, KEEP, false);
    expect_quarters(presented());

    CaptureStderr();
    // A start has no earlier mode to return to, so the same lack of OpenGL is an error here.
    // Drawing afterwards still returns 0.
    EXPECT_EQ(start({.scale = 2, .renderer = RENDERER_OPENGL}), 1);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("SDL initialization failed: "));
    EXPECT_EQ(video_draw_frame(), 0);
}

TEST_F(Video, PoorDesktopsGetNoFilterOrNoStart) {
    use_display("640x480x16");
    ASSERT_EQ(start({.scale = 2, .filter = FILTER_HQ2X}), 0);
    EXPECT_EQ(video_settings.filter, FILTER_NONE);
    EXPECT_EQ(video_settings.bits_per_pixel, 16);
    // A 16-bit pixel drops up to three low bits of a channel, a loss of at most 7, hence the
    // margin.
    expect_quarters(filtered(), 8);

    use_display("640x480x8");
    CaptureStderr();
    EXPECT_EQ(start({.scale = 2}), 1);
    EXPECT_EQ(GetCapturedStderr(), "Sorry but video mode at 256 color are not supported\n");

    const ScopedVariable no_display{"DISPLAY", ""};
    CaptureStderr();
    EXPECT_EQ(start({.scale = 2}), 1);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("SDL initialization failed: "));
}

}  // namespace
