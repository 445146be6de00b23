// Fix jobs: decided in the keyboard hook, carried out by the main loop.
#pragma once

#include "pipeline/typing_state.h"

namespace klv {

// Carries out one job with the system's input: Backspaces, the text (or key
// presses in a console), the layout switch; an undo learns its word.
void doJob(Pipeline& p, job j);
// Runs every queued job, first queued first (main loop, on msgRunJobs).
void runJobs(Pipeline& p);

}  // namespace klv
