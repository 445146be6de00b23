// Fix jobs: decided in the keyboard hook, carried out by the main loop.
#pragma once

#include <cstdint>
#include <string>

#include "pipeline/typing_state.h"

namespace klv {

// With stateMu held: queues the job; false, and nothing queued, when the
// queue is full. The main loop runs it on msgRunJobs, which the caller posts
// once it has released the lock.
bool queueJob(TypingState& typing, job j);
// Called by the keyboard hook with stateMu held; capsLock: Caps Lock is on as
// the key that asked for the fix found it. True when a job was queued.
bool manualFix(Pipeline& p, bool capsLock);
void doJob(Pipeline& p, job j);
// Runs every queued job, first queued first (main loop, on msgRunJobs).
void runJobs(Pipeline& p);

}  // namespace klv
