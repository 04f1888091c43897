#pragma once

// The start and the class registration of the display library.

namespace Zuz {

// Marks the library as started (once per process).
void _libKVDisplay_Init();
bool kvDisplayLibraryStarted();
// Registers every class of the library.
void libKVDisplay_arkRegister();

} // namespace Zuz

// The first step of every display class's field declaration.
#define KV_DISPLAY_LIBRARY_START                                                                             \
    ::Zuz::_libKVDisplay_Init();                                                                             \
    static_cast<void>(sizeof(Self))
