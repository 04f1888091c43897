#pragma once

#include <cstddef>

namespace Zuz::Core {

class kvFile;

// Readers of brace-structured text. Both stop at the end of the file.
//
// Reads up to the first "{" and copies from it to its matching "}" (or the
// end of the file) into buffer, at most size - 1 characters, then a NUL.
// Answers the last character read, or 0 when the file ended.
int readBracketPair(kvFile* file, char* buffer, size_t size);
// Reads until character (answered) or the end of the file (0).
int ReadPastFileChar(kvFile* file, int character);

} // namespace Zuz::Core
