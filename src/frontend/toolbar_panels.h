#pragma once

// The two panels of the toolbar: the save slots, with a preview of each slot's picture while the list is
// open, and the timeline bar, whose thirteen positions run from the oldest snapshot to the present. The
// machine waits while either is in use.

#include <cstdint>

#include "platform/platform.h"

// What the user did to the slot list, the Save and Load buttons or the trackbar: a DESK_CONTROL event
// of the main frame.
void gui_toolbar_event(const DeskEvent& event);

// Shows the picture of the snapshot at `position` while the timeline is browsed, with the keyboard or
// the thumb, and puts the thumb there; the newest position shows the present picture.
void gui_timeline_preview(unsigned position);

// The timeline is browsed while Ctrl or the thumb is held, each with its own flag: holding stops the
// machine on the present picture; letting go goes on from the snapshot shown, or from the present on the
// newest position.
void gui_timeline_hold(uint8_t& held);
void gui_timeline_let_go(uint8_t& held);
