// A plug-in that hands over its own library object.
extern "C" void* diagMakeLibrary(int (*registerFunction)());
extern "C" void diagPluginRegistered(const char* name);

static int registerPlugin() {
    diagPluginRegistered("full");
    return 42;
}

namespace Zuz::Core {
class kvLibrary;
}

// The loader calls it as void (*)(kvLibrary**): the same type here, or the call is undefined.
extern "C" void createLibraryObject(Zuz::Core::kvLibrary** library) {
    *library = static_cast<Zuz::Core::kvLibrary*>(diagMakeLibrary(&registerPlugin));
}
