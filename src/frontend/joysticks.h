#pragma once

void input_joysticks_init();
void input_joysticks_close();
