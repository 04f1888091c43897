#pragma once
// The per-frame check of the cabinet's boards: while it is switched on and the
// I/O system was brought up, an I/O board error or a force-feedback board
// error ends the running screen with 287 (when it has no code yet).
// Switched off at the top of every pass of the chain of screens, and on again
// by a boot that finds both boards healthy.
void JammaPCBErrorCheckSet(bool on);
bool JammaPCBErrorCheckIsOn();
// The frame loop's check; returns 287 when it set the code, else 0.
int JammaPCBErrorCheck();
