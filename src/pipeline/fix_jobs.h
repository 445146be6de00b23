// Fix jobs: decided in the keyboard hook, carried out by the main loop.
#pragma once

#include <cstdint>
#include <string>

#include "pipeline/typing_state.h"

namespace klv {

// The character a boundary leaves in the text: a tab or a space; nothing for
// Enter. Only Space is typed again as this text: Tab and Enter are pressed
// again as keys, so that they move the focus or submit as the user meant.
std::string boundaryText(std::uint16_t boundary);
// With stateMu held: queues the job; false, and nothing queued, when the
// queue is full. The main loop runs it on msgRunJobs, which the caller posts
// once it has released the lock.
bool queueJob(TypingState& typing, job j);
// Called by the keyboard hook with stateMu held; capsLock: Caps Lock is on as
// the key that asked for the fix found it. True when a job was queued.
bool manualFix(Pipeline& p, bool capsLock);
// For a console window: the fix of a word typed as typed (keys, in the layout
// current) becomes key presses in the layout it switches to. False when the
// fix holds a character no key of that layout types.
bool typeAsKeys(const Pipeline& p, job& j, const std::vector<Key>& typed, const Layout& current);
void doJob(Pipeline& p, job j);
// Runs every queued job, first queued first (main loop, on msgRunJobs).
void runJobs(Pipeline& p);

}  // namespace klv
