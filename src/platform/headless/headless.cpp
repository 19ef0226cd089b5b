#include "platform/headless/headless.h"

#include "core/host.h"
#include "core/machine.h"
#include "frontend/gui.h"

HeadlessDesktop headless;

void gui_startup() {
    machine_gui = 1;
    timer_now_ms = [] { return static_cast<double>(static_cast<uint32_t>(headless.now_ms)); };
}

void gui_sleep_ms(double ms) {
    if (ms > 0) headless.now_ms += static_cast<uint64_t>(ms);
}
