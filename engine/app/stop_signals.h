#pragma once
// SIGTERM and SIGINT end a run the way closing the window does: the handler only sets a
// flag, and the frame loop stops at the end of the frame in which it sees it, so the
// usual shutdown (stored settings closed, autoplay summary) runs. The handlers reset
// themselves: a second signal of the same kind ends the process at once, should the
// loop ever be stuck.
namespace rf {

void installStopSignals();
// The signal that asked the run to stop, or 0.
int stopSignal();
// Forgets a signal already seen (tests).
void clearStopSignal();

}  // namespace rf
