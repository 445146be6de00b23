// The user's keys held back while the program's own typing is in flight.
//
// A fix is in flight from the moment its job is queued until the last event
// it synthesized has come back through the keyboard hook; so is a selection
// conversion, and so are held keys being typed again. Keys of the user that
// the hook sees meanwhile would land inside the fix, or before it, and be
// erased or reordered by it: the hook holds them back instead, and they are
// typed again afterwards, in the order typed, as typing (so a word typed
// during a fix is itself fixed when it needs it). Mouse events are never held.
#pragma once

#include <cstdint>
#include <span>

#include "bridge/bridge.h"
#include "pipeline/typing_state.h"

namespace klv {

// Own events not back through the hook after this long are taken as lost (a
// hook the system dropped, input it refused), so that typing never stays
// held for good.
inline constexpr std::int64_t flightTimeout = 1'500'000'000;  // ns
// The timer of the program's window that gives up on lost events when their
// time is up, so that held keys are typed without waiting for the next key.
inline constexpr std::uintptr_t flightTimerId = 3;

// With stateMu held: a job is queued or running, or own events are on their way.
bool typingInFlight(const TypingState& typing);

// The hook's part, each taking stateMu itself. True: withhold the event.
// An event of the user's:
bool holdUserKey(Pipeline& p, std::uint16_t vk, std::uint16_t scan, bool pressed, bool extended);
// One of the program's own events, back through the hook:
void ownEventBack(Pipeline& p);
// A held key typed again, back through the hook: held again while a fix is in
// flight, otherwise handled as typing at the time the user typed it.
bool replayedKeyBack(Pipeline& p, std::uint16_t vk, std::uint16_t scan, bool pressed, bool extended);

// The program's own typing, in one SendInput call, counted in flight until
// every event of it has come back through the hook. Called without stateMu.
// Every record but a held key typed again (replayMarker) goes out carrying
// injectMarker. True when the system took every event.
bool sendOwn(Pipeline& p, std::span<const os::input> records);
// Types the held keys again once nothing is in flight (main loop, without stateMu).
void replayHeldKeys(Pipeline& p);
// The flight timer came (main loop, without stateMu): own events not back by
// now are lost, and the keys held behind them are typed.
void flightTimerFired(Pipeline& p);
// Main loop, without stateMu: true when nothing is in flight and no key is
// held. Own events lost for longer than flightTimeout are given up on, and
// keys held behind them are asked to be typed again, as a key of the user's
// would have them.
bool typingSettled(Pipeline& p, std::int64_t now);

}  // namespace klv
