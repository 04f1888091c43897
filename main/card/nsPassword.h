#pragma once
// Odometer print pass: a 26-character summary of the card holder's record.
#include "main/util/teBound.h"

namespace nsPassword {

void create(const unsigned char* name, teBound<unsigned char, 0, 36, 0, 36> car_type,
            teBound<unsigned char, 0, 46, 0, 46> cls, teBound<unsigned short, 0, 65535, 0, 65535> title,
            teBound<unsigned long, 0, 16777215, 0, 16777215> odo,
            teBound<unsigned long, 0, 999999, 0, 999999> id, teBound<unsigned char, 0, 3, 0, 3> lng);
// The last pass built, or null after clear().
const char* get();
void clear();

// Whether a text's check value holds.
bool check(const char* text);

} // namespace nsPassword

// Decodes and prints a pass of either kind; 0, or -1 when its check fails.
int pwdec(const char* text);
