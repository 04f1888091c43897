#pragma once
// What the play screens share on the screen frame: the menu switches of the
// frame, menu input on and off, the title line on the log, one-shot sounds,
// frames waited by a screen thread, and the standard menu timings.
#include "main/frame/clMain.h"
#include "main/frame/clNPThread.h"
#include "main/screens/play/PlayChoices.h"

namespace nsPlayScreen {

// The standard menu fade (1/6 s) in frames, and the pause after a decision.
inline constexpr float kFadeSeconds = 1.0f / 6.0f;
inline constexpr int kFadeFrames = 10;
inline constexpr int kAfterDecideFrames = 30;

// One-shot sounds of the menus.
inline constexpr int kSoundTick = 21;
inline constexpr int kSoundCursor = 25;
inline constexpr int kSoundSelect = 26;

tdSequence& seq();
clMain& app();
// The menu switches of this frame (none while there is no menu input).
stMenuSwitches switches();
void enableMenu(bool on);
void title(const char* line);
void oneshot(int id);
// Starts a screen fade (the full-screen fader): 0 covered, 1 clear.
void fade(float from, float to, float seconds);
// Sets the exit code unless one is set.
void exit(int code);
// Every linked cabinet of the same versus game that is connected and playing
// has answered the continue question (true with no link at all).
bool allJoinedAnswered();

// Yields `frames` frames of a screen thread.
template <class T> void waitFrames(T& thread, int frames) {
    for (int i = 0; i < frames; ++i)
        thread.yield();
}

} // namespace nsPlayScreen
