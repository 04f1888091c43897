#pragma once

namespace Zuz {

// The Utils library's started flag: set once by the first Utils class that registers.
void _libKVUtils_Init();
bool kvUtilsLibraryStarted();
// Registers every Utils class.
void libKVUtils_arkRegister();

} // namespace Zuz

// The first step of every Utils class's field declaration.
#define KV_UTILS_LIBRARY_START                                                                               \
    ::Zuz::_libKVUtils_Init();                                                                               \
    static_cast<void>(sizeof(Self))
