#pragma once
// One Lua-text record kept in a file of the store: written through the record
// writer and replaced durably with the previous good file kept beside it, read
// back as data through the record reader, falling back to the kept file when
// the file itself is missing or damaged.
#include "main/util/lua/clLuaObject.h"
#include "main/util/lua/clLuaReader.h"
#include "main/util/lua/clLuaWriter.h"
#include "main/util/lua/nsLuaData.h"
#include "main/util/system/nsDurableFile.h"

#include <sstream>
#include <string>
#include <vector>

class clLuaRecordFile {
public:
    // The file, its temporary name and the name of its kept copy (all in one
    // folder); `label` prefixes the report lines ("[bookkeeping] ").
    clLuaRecordFile(nsDurableFile::stPaths paths, std::string label);

    enum emSource {
        kNone, // neither file could be read: the record keeps what it held
        kFile, // the file itself
        kKept, // the kept copy, because the file was missing or damaged
    };

    struct stLoad {
        emSource source = kNone;
        bool fileDamaged = false; // the file exists but is no readable record
        std::vector<stLuaReadNote> notes;
    };

    // Reads the newest readable copy into `record` (values missing or out of
    // range read as the reader gives them, and are noted). With `report`,
    // writes what it had to do, and every note, once each, on std::clog.
    template <class R> stLoad load(R& record, bool report = true) const {
        stLoad result;
        std::string text;
        const bool fileThere = nsDurableFile::exists(paths_.file);
        if (fileThere) {
            if (readInto(paths_.file, record, result.notes))
                result.source = kFile;
            else
                result.fileDamaged = true;
        }
        if (result.source == kNone && nsDurableFile::exists(paths_.kept)) {
            result.notes.clear();
            if (readInto(paths_.kept, record, result.notes))
                result.source = kKept;
        }
        if (report)
            reportLoad(result, fileThere);
        return result;
    }

    // Reads the file itself only; false when it is missing or damaged (the
    // record then keeps what it held, or what a damaged run assigned).
    template <class R> bool loadFile(R& record) const {
        std::vector<stLuaReadNote> notes;
        return readInto(paths_.file, record, notes);
    }

    // The record's text as the writer gives it.
    template <class R> static std::string text(R& record) {
        std::ostringstream out;
        clLuaWriter writer(out);
        record.apply(writer);
        return out.str();
    }

    // Replaces the file by the record's text; with keepCurrent the current
    // file becomes the kept copy first. A failure is reported (once until the
    // next success) and returns false.
    bool save(const std::string& bytes, bool keepCurrent);
    template <class R> bool save(R& record, bool keepCurrent) { return save(text(record), keepCurrent); }

    // The bytes of the file itself; empty when it cannot be read.
    std::string fileBytes() const;

    const nsDurableFile::stPaths& paths() const { return paths_; }
    const std::string& label() const { return label_; }

private:
    template <class R>
    bool readInto(const std::string& path, R& record, std::vector<stLuaReadNote>& notes) const {
        std::string text;
        if (!nsDurableFile::read(path, text, nsLuaData::kMaxRecordBytes))
            return false;
        const auto lua = clLuaObject::fromData(text, path.c_str());
        if (lua->failed())
            return false;
        clLuaReader reader(lua.get());
        reader.setNotes(&notes);
        record.apply(reader);
        return true;
    }

    void reportLoad(const stLoad& result, bool fileThere) const;

    nsDurableFile::stPaths paths_;
    std::string label_;
    mutable bool saveFailureReported_ = false;
};
