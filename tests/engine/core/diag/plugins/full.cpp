// A plug-in that hands over its own library object.
extern "C" void* diagMakeLibrary(int (*registerFunction)());
extern "C" void diagPluginRegistered(const char* name);

static int registerPlugin() {
    diagPluginRegistered("full");
    return 42;
}

extern "C" void createLibraryObject(void** library) {
    *library = diagMakeLibrary(&registerPlugin);
}
