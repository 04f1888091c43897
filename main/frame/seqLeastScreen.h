#pragma once
// The least form of a screen that is not built yet: it shows nothing for a
// fixed number of frames and then ends with the code that the chains of
// screens expect of it most often, unless a watcher or a scripted input ends
// it first. Screens of the attract cycle carry the play-check thread, as the
// real ones do.
enum class emLeastWatch {
    kNone,      // only the join-check thread that every screen carries
    kAttract,   // the play-check thread watching for a credit and the link
    kJoinState, // the play-check thread keeping the join state only
};

// Frames a least screen shows before it ends by itself.
inline constexpr int kLeastScreenFrames = 30;

int seqLeastScreen(const char* name, int code, emLeastWatch watch = emLeastWatch::kNone);
