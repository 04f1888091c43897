#include "main/util/store/clLuaRecordFile.h"

#include "main/util/store/nsStoreFailures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <utility>

clLuaRecordFile::clLuaRecordFile(nsDurableFile::stPaths paths, std::string label)
    : paths_(std::move(paths)), label_(std::move(label)) {}

void clLuaRecordFile::reportLoad(const stLoad& result, bool fileThere) const {
    if (result.fileDamaged)
        std::clog << label_ << paths_.file << " is damaged: " << result.damage << std::endl;
    switch (result.source) {
    case kFile:
        break;
    case kKept:
        std::clog << label_ << "read the kept copy " << paths_.kept
                  << (fileThere ? "" : " (the file is missing)") << std::endl;
        break;
    case kPartial:
        std::clog << label_ << "no good copy of " << paths_.file << ": the values " << result.readPath
                  << " still holds are used, the others are the defaults" << std::endl;
        break;
    case kNone:
        if (fileThere || nsDurableFile::exists(paths_.kept))
            std::clog << label_ << "no readable copy of " << paths_.file << ": the defaults are used"
                      << std::endl;
        break;
    }
    for (const stLuaReadNote& note : result.notes)
        std::clog << label_ << describe(note) << std::endl;
}

void clLuaRecordFile::failed(const std::string& why) const {
    nsStoreFailures::saveFailed(label_, why);
}

bool clLuaRecordFile::save(const std::string& bytes, bool keepCurrent) {
    std::string why;
    if (!nsDurableFile::replace(paths_, bytes, keepCurrent, &why)) {
        failed(why);
        return false;
    }
    return true;
}

bool clLuaRecordFile::setAside() const {
    const std::string aside = damagedPath();
    if (std::rename(paths_.file.c_str(), aside.c_str()) != 0) {
        std::clog << label_ << "cannot set the damaged " << paths_.file << " aside as " << aside << ": "
                  << std::strerror(errno) << std::endl;
        return false;
    }
    nsDurableFile::syncFolderOf(aside);
    std::clog << label_ << "the damaged file is kept as " << aside << std::endl;
    return true;
}

std::string clLuaRecordFile::fileBytes() const {
    std::string bytes;
    if (!nsDurableFile::read(paths_.file, bytes, nsLuaData::kMaxRecordBytes))
        bytes.clear();
    return bytes;
}
