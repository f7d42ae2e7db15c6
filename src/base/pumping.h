// Letting the window system deliver its pending events while the program waits.
#pragma once

namespace kelvor {

struct Sim;

// Lets the window system deliver pending events five times in a row.
void PumpMessages(Sim& sim);

// n + 1 times: sleep 40 ms, then PumpMessages.
void WaitPumping(Sim& sim, int n);

}  // namespace kelvor
