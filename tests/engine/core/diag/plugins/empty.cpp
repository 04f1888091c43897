// A plug-in whose library object never comes.
extern "C" void createLibraryObject(void** library) {
    *library = nullptr;
}
