#include "engine/core/io/kvBracketText.h"

#include <cstdio>

#include "engine/core/io/kvFile.h"

namespace Zuz::Core {

int ReadPastFileChar(kvFile* file, int character) {
    if (!file)
        return 0;
    for (int c = file->fgetc(); c != EOF; c = file->fgetc())
        if (c == character)
            return c;
    return 0;
}

int readBracketPair(kvFile* file, char* buffer, size_t size) {
    if (buffer && size)
        buffer[0] = 0;
    if (!file || !buffer || size == 0)
        return 0;
    if (ReadPastFileChar(file, '{') == 0)
        return 0;
    size_t used = 0;
    if (size > 1)
        buffer[used++] = '{';
    int depth = 1;
    int c = '{';
    while (depth > 0) {
        c = file->fgetc();
        if (c == EOF) {
            c = 0;
            break;
        }
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        if (used < size - 1)
            buffer[used++] = char(c);
    }
    buffer[used] = 0;
    return c;
}

} // namespace Zuz::Core
