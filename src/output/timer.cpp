/*
 * Starts timer_now_ms on SDL's millisecond ticks, returned as a double.
 */
#include "output/timer.h"

#include <SDL.h>

#include "core/host.h"

TimeSource timer_now_ms = timer_sdl_ticks_ms;

double timer_sdl_ticks_ms() { return SDL_GetTicks(); }
