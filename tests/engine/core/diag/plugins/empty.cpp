// A plug-in whose library object never comes.
namespace Zuz::Core {
class kvLibrary;
}

// The loader calls it as void (*)(kvLibrary**): the same type here, or the call is undefined.
extern "C" void createLibraryObject(Zuz::Core::kvLibrary** library) {
    *library = nullptr;
}
