#include "main/util/store/clLuaRecordFile.h"

#include <iostream>
#include <utility>

clLuaRecordFile::clLuaRecordFile(nsDurableFile::stPaths paths, std::string label)
    : paths_(std::move(paths)), label_(std::move(label)) {}

void clLuaRecordFile::reportLoad(const stLoad& result, bool fileThere) const {
    if (result.fileDamaged)
        std::clog << label_ << paths_.file << " is damaged" << std::endl;
    if (result.source == kKept) {
        std::clog << label_ << "read the kept copy " << paths_.kept
                  << (fileThere ? "" : " (the file is missing)") << std::endl;
    } else if (result.source == kNone && (fileThere || nsDurableFile::exists(paths_.kept))) {
        std::clog << label_ << "no readable copy of " << paths_.file << ": the defaults are used"
                  << std::endl;
    }
    for (const stLuaReadNote& note : result.notes)
        std::clog << label_ << describe(note) << std::endl;
}

bool clLuaRecordFile::save(const std::string& bytes, bool keepCurrent) {
    std::string why;
    if (!nsDurableFile::replace(paths_, bytes, keepCurrent, &why)) {
        if (!saveFailureReported_)
            std::clog << label_ << why << std::endl;
        saveFailureReported_ = true;
        return false;
    }
    saveFailureReported_ = false;
    return true;
}

std::string clLuaRecordFile::fileBytes() const {
    std::string bytes;
    if (!nsDurableFile::read(paths_.file, bytes, nsLuaData::kMaxRecordBytes))
        bytes.clear();
    return bytes;
}
