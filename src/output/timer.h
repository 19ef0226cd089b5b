#pragma once

// The TimeSource of last resort: SDL's tick count.
double timer_sdl_ticks_ms();
