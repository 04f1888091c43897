#pragma once
// The game's handle on one scene file held by the engine's resource manager:
// open it, fetch its objects by type, close it. Loads run on the main thread.
namespace Zuz::Core {
class kvDirectory;
class kvInfo;
} // namespace Zuz::Core

class clFileLoader {
public:
    static constexpr int kNameSize = 128;

    clFileLoader();
    ~clFileLoader();
    clFileLoader(const clFileLoader&) = delete;
    clFileLoader& operator=(const clFileLoader&) = delete;

    // Loads the file and marks the loader open. False when already open,
    // for a null name or one of 128 characters or more, and (unlike the
    // cabinet's loader, which reported success) when the load failed; a
    // failed load is reported on standard output and the engine's pools are
    // trimmed, and the loader is left closed.
    bool open(const char* path, bool keep);
    // The same load without the open state; false for a name that does not fit.
    bool read(const char* path, bool keep);
    // As read, without the trim; false after a failed load.
    bool read_(const char* path, bool keep);
    Zuz::Core::kvInfo* getInfoByType(const char* typeName, int index);
    // Renames the loaded directory (so that close unloads it under the new name).
    const char* setDirectoryName(const char* name);
    void close();
    // The size of a file in bytes, or -1 (reported) when it cannot be opened.
    static int isLive(const char* path);

    bool isOpen() const { return m_open; }
    const char* name() const { return m_name; }
    Zuz::Core::kvDirectory* directory() const { return m_directory; }

private:
    // Steps 2 to 5 of a load; true when a valid directory came back.
    bool load(const char* path, bool keep, bool trimAfterFailure);

    bool m_open = false;
    char m_name[kNameSize] = {};
    Zuz::Core::kvDirectory* m_directory = nullptr;
};
