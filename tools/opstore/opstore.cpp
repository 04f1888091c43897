// opstore: initialises, prints and checks the operator's store (the settings
// "testmode.lua" and the statistics "bookkeeping.lua" under the store root).
//
//   opstore [--root DIR] init    create the store's folders (owner-only) and
//                                both records as the program does at start
//                                (good records that are there stay as they
//                                are; a damaged one is set aside as
//                                "<file>.damaged" and made again)
//   opstore [--root DIR] print   both records as the program reads them
//   opstore [--root DIR] check   whether both files are complete records and
//                                every folder of the store can be written
//
// The store root is ARCADE_STORE_ROOT (default /tmp/data) unless --root is
// given. Exit status: 0 done / all good, 1 a problem was found, 2 bad usage.
#include "main/bookkeeping/clBookKeeping.h"
#include "main/bookkeeping/stBookKeepingPimpl.h"
#include "main/testmode/clTestMode.h"
#include "main/util/store/clLuaRecordFile.h"
#include "main/util/store/nsStoreFolders.h"
#include "main/util/system/nsSettings.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: opstore [--root DIR] init|print|check\n";
    return 2;
}

int init() {
    const std::string root = nsSettings::storeRoot();
    std::string why;
    if (!nsStoreFolders::make(&why)) {
        std::cerr << "opstore: " << why << "\n";
        return 1;
    }
    clTestMode settings;
    settings.load(nullptr);
    clBookKeeping::create();
    const bool ok = clLuaRecordFile(clTestMode::filePaths(), "").fileState<stTestModePimpl>() ==
                        clLuaRecordFile::kComplete &&
                    clLuaRecordFile(clBookKeeping::filePaths(), "").fileState<stBookKeepingPimpl>() ==
                        clLuaRecordFile::kComplete;
    clBookKeeping::destroy();
    std::cout << (ok ? "store ready: " : "store incomplete: ") << root << "\n";
    return ok ? 0 : 1;
}

const char* sourceName(clLuaRecordFile::emSource source) {
    switch (source) {
    case clLuaRecordFile::kFile:
        return "the file";
    case clLuaRecordFile::kKept:
        return "the kept copy";
    case clLuaRecordFile::kPartial:
        return "what a damaged copy still holds, the rest defaults";
    case clLuaRecordFile::kNone:
        break;
    }
    return "defaults (no readable copy)";
}

template <class R> int printRecord(const nsDurableFile::stPaths& paths, const char* label) {
    clLuaRecordFile file(paths, label);
    R record;
    const clLuaRecordFile::stLoad result = file.load(record, false);
    std::cout << "-- " << paths.file << ": " << sourceName(result.source) << "\n"
              << clLuaRecordFile::text(record);
    return result.source == clLuaRecordFile::kNone || result.source == clLuaRecordFile::kPartial ? 1 : 0;
}

// One line per problem of a record file; true when there is none.
template <class R> bool checkRecord(const nsDurableFile::stPaths& paths, const char* label) {
    clLuaRecordFile file(paths, label);
    R record;
    const clLuaRecordFile::stLoad result = file.load(record, false);
    bool good = true;
    if (!nsDurableFile::exists(paths.file)) {
        std::cout << paths.file << ": missing\n";
        good = false;
    } else if (result.fileDamaged) {
        std::cout << paths.file << ": damaged: " << result.damage << "\n";
        good = false;
    }
    if (result.source == clLuaRecordFile::kKept)
        std::cout << paths.file << ": the kept copy " << paths.kept << " reads\n";
    if (result.source == clLuaRecordFile::kPartial)
        std::cout << paths.file << ": no good copy; " << result.readPath << " holds part of the record\n";
    for (const stLuaReadNote& note : result.notes) {
        std::cout << paths.file << ": " << describe(note) << "\n";
        good = false;
    }
    if (good)
        std::cout << paths.file << ": ok\n";
    return good;
}

} // namespace

int main(int argc, char** argv) {
    int a = 1;
    if (a + 1 < argc && std::strcmp(argv[a], "--root") == 0) {
        setenv("ARCADE_STORE_ROOT", argv[a + 1], 1);
        a += 2;
    }
    if (a + 1 != argc)
        return usage();
    const std::string command = argv[a];
    if (command == "init")
        return init();
    if (command == "print") {
        const int settings = printRecord<stTestModePimpl>(clTestMode::filePaths(), "[testmode] ");
        std::cout << "\n";
        const int books = printRecord<stBookKeepingPimpl>(clBookKeeping::filePaths(), "[bookkeeping] ");
        return settings | books;
    }
    if (command == "check") {
        const bool settings = checkRecord<stTestModePimpl>(clTestMode::filePaths(), "[testmode] ");
        const bool books = checkRecord<stBookKeepingPimpl>(clBookKeeping::filePaths(), "[bookkeeping] ");
        std::string why;
        const bool writable = nsStoreFolders::checkWritable(&why);
        if (writable)
            std::cout << nsSettings::storeRoot() << ": every folder can be written\n";
        else
            std::cout << why << "\n";
        return settings && books && writable ? 0 : 1;
    }
    return usage();
}
