#pragma once
// The operator test mode screen, in its least form: it leaves at once by its EXIT entry (27).
// Each shows nothing for a few frames and ends with the code noted (the one
// the chains of screens take most often), unless a watcher or a scripted input
// ends it first.

int seqTestMode(); // 27
