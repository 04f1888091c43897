#pragma once
// One Lua-text record kept in a file of the store: written through the record
// writer and replaced durably with the previous good file kept beside it, read
// back as data through the record reader, falling back to the kept file when
// the file itself is missing or damaged.
//
// A file is a good record only when it reads as data, holds a number for
// every value of the record and ends with a complete line; an empty file, one
// cut short or one lacking values is damaged. A damaged file is never taken
// as the kept copy nor written over: it is set aside under "<file>.damaged".
#include "main/util/lua/clLuaEqual.h"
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
        kNone,    // no copy could be read: the record keeps what it held
        kFile,    // the file itself
        kKept,    // the kept copy, because the file was missing or damaged
        kPartial, // no good copy: the values a damaged copy still holds, the rest their defaults
    };

    // What one copy holds.
    enum emRead {
        kUnreadable, // missing, too long, or no data text
        kIncomplete, // reads, but lacks values of the record or ends inside a line
        kComplete,   // a good record
    };

    struct stLoad {
        emSource source = kNone;
        bool fileDamaged = false; // the file exists but is no good record
        std::string damage;       // what is wrong with it
        std::string readPath;     // the copy the values came from (empty with kNone)
        std::vector<stLuaReadNote> notes;
    };

    // Reads the newest good copy into `record`: the file, else the kept copy,
    // else what a damaged copy still holds (values missing or out of range
    // read as the reader gives them, and are noted). With `report`, writes
    // what it had to do, and every note, once each, on std::clog. Moves no
    // file: a store that takes the result calls setAside() for a damaged file.
    template <class R> stLoad load(R& record, bool report = true) const {
        stLoad result;
        const bool fileThere = nsDurableFile::exists(paths_.file);
        const emRead file =
            fileThere ? readInto(paths_.file, record, result.notes, &result.damage) : kUnreadable;
        if (file == kComplete) {
            result.source = kFile;
            result.readPath = paths_.file;
        } else {
            result.fileDamaged = fileThere;
            R fromKept = record;
            std::vector<stLuaReadNote> keptNotes;
            const emRead kept = nsDurableFile::exists(paths_.kept)
                                    ? readInto(paths_.kept, fromKept, keptNotes, nullptr)
                                    : kUnreadable;
            if (kept == kComplete || (kept == kIncomplete && file != kIncomplete)) {
                record = fromKept;
                result.notes = std::move(keptNotes);
                result.source = kept == kComplete ? kKept : kPartial;
                result.readPath = paths_.kept;
            } else if (file == kIncomplete) {
                result.source = kPartial;
                result.readPath = paths_.file;
            } else {
                result.notes.clear();
            }
        }
        if (report)
            reportLoad(result, fileThere);
        return result;
    }

    // Reads the file itself only; false when it is missing or damaged (the
    // record then keeps what it held, or what a damaged file assigned).
    template <class R> bool loadFile(R& record) const {
        std::vector<stLuaReadNote> notes;
        return nsDurableFile::exists(paths_.file) &&
               readInto(paths_.file, record, notes, nullptr) == kComplete;
    }

    // What the file itself holds now (kUnreadable when it is missing).
    template <class R> emRead fileState() const {
        R record;
        std::vector<stLuaReadNote> notes;
        return nsDurableFile::exists(paths_.file) ? readInto(paths_.file, record, notes, nullptr)
                                                  : kUnreadable;
    }

    // The record's text as the writer gives it.
    template <class R> static std::string text(R& record) {
        std::ostringstream out;
        clLuaWriter writer(out);
        record.apply(writer);
        return out.str();
    }

    // Writes `record` unless the file already holds its values. A good file
    // becomes the kept copy; a damaged one is set aside first (when that
    // fails nothing is written); a missing one leaves the kept copy as it is.
    // True when the file holds the record afterwards.
    template <class R> bool store(R& record) {
        R current;
        std::vector<stLuaReadNote> notes;
        const bool there = nsDurableFile::exists(paths_.file);
        const emRead state = there ? readInto(paths_.file, current, notes, nullptr) : kUnreadable;
        if (state == kComplete && clLuaEqual::compare(record, current))
            return true;
        if (there && state != kComplete && !setAside()) {
            failed("the damaged " + paths_.file + " cannot be set aside, so it is not written over");
            return false;
        }
        return save(text(record), state == kComplete);
    }

    // Replaces the file by `bytes`; with keepCurrent the current file becomes
    // the kept copy first. Every failure is counted and reported, and
    // returns false.
    bool save(const std::string& bytes, bool keepCurrent);

    // Moves a damaged file aside to "<file>.damaged" (replacing an older one
    // there), and reports it. False when it cannot be moved.
    bool setAside() const;
    std::string damagedPath() const { return paths_.file + ".damaged"; }

    // The bytes of the file itself; empty when it cannot be read.
    std::string fileBytes() const;

    const nsDurableFile::stPaths& paths() const { return paths_; }
    const std::string& label() const { return label_; }

private:
    template <class R>
    emRead readInto(const std::string& path, R& record, std::vector<stLuaReadNote>& notes,
                    std::string* damage) const {
        std::string text;
        if (!nsDurableFile::read(path, text, nsLuaData::kMaxRecordBytes)) {
            if (damage)
                *damage = "it cannot be read or is too long";
            return kUnreadable;
        }
        const auto lua = clLuaObject::fromData(text, path.c_str());
        if (lua->failed()) {
            if (damage)
                *damage = text.empty() ? "it is empty" : "it does not read as a record";
            return kUnreadable;
        }
        clLuaReader reader(lua.get());
        reader.setNotes(&notes);
        record.apply(reader);
        if (reader.error() != 0) {
            if (damage)
                *damage = text.empty() ? "it is empty" : "it lacks values of the record";
            return kIncomplete;
        }
        if (text.empty() || text.back() != '\n') {
            if (damage)
                *damage = "it ends inside a line (cut short)";
            return kIncomplete;
        }
        return kComplete;
    }

    void reportLoad(const stLoad& result, bool fileThere) const;
    void failed(const std::string& why) const;

    nsDurableFile::stPaths paths_;
    std::string label_;
};
