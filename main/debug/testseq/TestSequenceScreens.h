#pragma once
// Developer test sequences, in their least form.
// Each shows nothing for a few frames and ends with the code noted (the one
// the chains of screens take most often), unless a watcher or a scripted input
// ends it first.

int seqDebugWendrel(); // 0
int seqDebugDurnick(); // 0
