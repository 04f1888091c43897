#pragma once

namespace Zuz::Math {

// Reads count numbers, optionally bracketed by <>, (), [] or {} and separated by blanks or commas,
// into out (elementSize bytes each: 4 or 8 for floats; 1, 2, 4 or 8 for signed integers).
// Returns the number of characters consumed, 0 on any failure. Elements converted before a failure
// stay written.
int kvConvertStringToArray(const char* text, void* out, int count, int elementSize, bool isFloat);

} // namespace Zuz::Math
