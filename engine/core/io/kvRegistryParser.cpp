#include "engine/core/io/kvRegistry.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/core/base/kvEngineSettings.h"
#include "engine/core/base/kvReplaceFile.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvFolder.h"
#include "engine/core/io/kvRegistryInternal.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/object/kvStringObj.h"

// The ini file of a registry: finding and loading it, merging other files,
// saving, and the line reader with its continuations, comments and include lines.

namespace Zuz::Core {

using kvRegistryDetail::skipSpace;

namespace {

int gIncludeDepth = 0;
int gIncludesThisLoad = 0;

bool isDoubleByteLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

bool isNameChar(char c) {
    return std::isalnum((unsigned char)c) || c == '_' || c == '.' || c == '/' || c == '\\' || c == '-';
}

bool isKeyChar(char c) {
    return isNameChar(c) || c == ':';
}

// Keeps the include counter right however the parse ends.
struct IncludeLevel {
    IncludeLevel() { ++gIncludeDepth; }
    ~IncludeLevel() { --gIncludeDepth; }
};

} // namespace

// --- files -----------------------------------------------------------------

bool kvRegistry::openWithFallbacks(const char* name, const char* path) {
    if (!_registryFile)
        return false;
    if (_registryFile->fopen(name, "r"))
        return true;
    std::string base = path ? path : "";
    if (base.empty())
        base = kvEngineSettings::enginePath();
    kvSmartPointer<kvFolder> folder;
    folder.adopt(kvFolder::_instantiateFromPool(getMemoryPool()));
    if (!folder)
        return false;
    const auto openIn = [&](const char* folderName) {
        folder->setFolderName(folderName);
        kvSmartPointer<kvStringObj> candidate;
        candidate.adopt(folder->getPathToFile(name));
        return candidate && _registryFile->fopen(candidate->get(), "r") != nullptr;
    };
    if (!base.empty() && openIn(base.c_str()))
        return true;
    return openIn(".");
}

bool kvRegistry::load(const char* fileName, const char* path) {
    const char* name = (fileName && *fileName) ? fileName : "kelvane.ini";
    if (!openWithFallbacks(name, path))
        return false;
    if (gIncludeDepth == 0)
        gIncludesThisLoad = 0;
    reset();
    parseRegistry(_registryFile, true);
    _registryFile->fclose();
    return true;
}

bool kvRegistry::merge(const char* fileName, bool override) {
    if (!_registryFile || !_registryFile->fopen(fileName, "r"))
        return false;
    if (gIncludeDepth == 0)
        gIncludesThisLoad = 0;
    parseRegistry(_registryFile, override);
    _registryFile->fclose();
    return true;
}

namespace {

bool isPlainFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

int kvRegistry::save(const char* fileName) {
    if (!fileName || !*fileName || !_registryFile)
        return kFailure;
    std::string text;
    for (int k = 0; _sectionList && k < _sectionList->getCount(); ++k) {
        const kvRegistrySection* section = _sectionList->get(k);
        if (section->getCount() == 0)
            continue;
        text.append("\n[").append(section->_name.c_str()).append("]\n");
        for (int i = 0; i < section->getCount(); ++i)
            if (const kvRegistryValue* value = section->get(i))
                text.append(value->getValueName()).append(" = ").append(value->getValueText()).append("\n");
    }

    // A disk file is replaced as a whole: the file the search finds (search path for bare
    // names), or, when there is none yet, one made at the first place of the search that takes it.
    if (_registryFile->getMeta() == kvStandardFile::getClassMeta()) {
        _registryFile->close();
        const std::vector<std::string> candidates = kvStandardFile::searchCandidates(fileName);
        for (const std::string& path : candidates)
            if (isPlainFile(path))
                return kvReplaceFile(path, text.data(), text.size()) ? kSuccess : kFailure;
        for (const std::string& path : candidates) {
            // Something other than a plain file under that name is written in place below.
            struct stat info;
            if (::stat(path.c_str(), &info) == 0)
                break;
            if (kvReplaceFile(path, text.data(), text.size()))
                return kSuccess;
        }
    }

    _registryFile->setFileName(fileName);
    if (_registryFile->open(kvFile::kReadWrite) != kSuccess) {
        _registryFile->close();
        return kFailure;
    }
    const bool written = _registryFile->fwrite(text.data(), 1, int(text.size())) == int(text.size()) &&
                         _registryFile->fflush() == 0;
    _registryFile->close();
    return written ? kSuccess : kFailure;
}

// --- parsing -----------------------------------------------------------------

bool kvRegistry::readLine(kvFile* file, char* buffer, int* lineCounter) {
    constexpr int kKeep = kLineBufferSize - 1;
    int n = 0;
    bool readAny = false;
    bool atLineStart = true;
    bool inComment = false;
    bool previousBackslash = false;
    bool backslashStored = false;
    bool previousSlashStored = false;

    auto finish = [&](bool trim) {
        if (trim)
            while (n > 0 && (unsigned char)buffer[n - 1] <= 0x20) {
                if (n >= 2 && isDoubleByteLead((unsigned char)buffer[n - 2]))
                    break;
                --n;
            }
        buffer[n] = '\0';
        return true;
    };
    auto store = [&](int c) {
        if (n < kKeep) {
            buffer[n++] = char(c);
            return true;
        }
        if ((unsigned char)c > 0x20)
            _lineCut = true;
        return false;
    };
    _lineCut = false;

    for (;;) {
        const int c = file->fgetc();
        if (c < 0) {
            if (!readAny) {
                buffer[0] = '\0';
                return false;
            }
            if (lineCounter)
                ++*lineCounter;
            return finish(false);
        }
        readAny = true;
        if (c == 0)
            return finish(false);
        if (c == '\r')
            continue;
        if (atLineStart && (c == ' ' || c == '\t'))
            continue;
        atLineStart = false;

        if (c == '\n') {
            if (lineCounter)
                ++*lineCounter;
            if (previousBackslash) {
                if (backslashStored)
                    --n;
                previousBackslash = backslashStored = previousSlashStored = false;
                atLineStart = true;
                continue;
            }
            return finish(true);
        }

        if (isDoubleByteLead((unsigned char)c)) {
            const int second = file->fgetc();
            if (!inComment)
                store(c);
            previousBackslash = backslashStored = previousSlashStored = false;
            if (second < 0 || second == 0)
                return finish(false);
            if (!inComment)
                store(second);
            continue;
        }

        if (inComment) {
            previousBackslash = c == '\\';
            continue;
        }
        if (c == ';' || (c == '/' && previousSlashStored)) {
            if (c == '/')
                --n;
            inComment = true;
            previousBackslash = c == '\\';
            backslashStored = previousSlashStored = false;
            continue;
        }
        const bool stored = store(c);
        previousBackslash = c == '\\';
        backslashStored = previousBackslash && stored;
        previousSlashStored = c == '/' && stored;
    }
}

bool kvRegistry::parseRegistry(kvFile* file, bool override) {
    std::vector<char> buffer(kLineBufferSize);
    char* line = buffer.data();
    int lineNumber = 0;
    int current = -1;
    std::string name;
    const char* fileName = file ? file->getFileName() : "";
    while (readLine(file, line, &lineNumber)) {
        if (_lineCut)
            KV_REGISTRY_WARNING(
                "%s line %d: the line is longer than %d characters; the rest of it is ignored", fileName,
                lineNumber, kLineBufferSize - 1);
        const char* p = skipSpace(line);
        if (!*p)
            continue;
        if (line[0] == '#') {
            preProcessLine(file, line, lineNumber, override);
            continue;
        }
        if (*p == '[') {
            const char* q = skipSpace(p + 1);
            const char* e = q;
            while (*e && isNameChar(*e))
                ++e;
            if (e != q) {
                name.assign(q, e);
                current = findSection(name.c_str(), true);
                continue;
            }
        }
        const char* keyEnd = p;
        while (*keyEnd && isKeyChar(*keyEnd))
            ++keyEnd;
        const char* q = skipSpace(keyEnd);
        if (keyEnd == p || *q != '=') {
            KV_REGISTRY_WARNING("%s line %d: \"%.80s\" is not a section, a key = value line or a comment; "
                                "it is ignored",
                                fileName, lineNumber, p);
            continue;
        }
        if (current < 0) {
            KV_REGISTRY_WARNING("%s line %d: \"%.80s\" comes before any section; it is ignored", fileName,
                                lineNumber, p);
            continue;
        }
        const char* value = skipSpace(q + 1);
        const char* valueEnd = value;
        while (*valueEnd && *valueEnd != '\r' && *valueEnd != '\n')
            ++valueEnd;
        const std::string key(p, keyEnd);
        const std::string text(value, valueEnd);
        if (override || !findValue(current, key.c_str(), false))
            setValue(current, key.c_str(), text.c_str());
    }
    if (kvRegistry* main = getMainRegistry()) {
        bool show = _showQueries;
        main->getValue(kCore, "showRegistryQueries", show, _showQueries, false);
        _showQueries = show;
    }
    return true;
}

void kvRegistry::preProcessLine(kvFile* file, char* line, int lineNumber, bool override) {
    const char* p = skipSpace(line);
    if (*p++ != '#')
        return;
    p = skipSpace(p);
    // Any other "#" line is a comment.
    if (std::strncmp(p, "include", 7) != 0)
        return;
    const char* fileName = file ? file->getFileName() : "";
    const auto notUnderstood = [&] {
        KV_REGISTRY_WARNING("%s line %d: \"%.80s\" is not an include line of the form #include \"name\" or "
                            "#include <name>; it is ignored",
                            fileName, lineNumber, skipSpace(line));
    };
    p = skipSpace(p + 7);
    const char open = *p;
    if (!open)
        return notUnderstood();
    ++p;
    const char* nameEnd = p;
    while (*nameEnd && !std::strchr("<>\"\r\n", *nameEnd))
        ++nameEnd;
    if (nameEnd == p)
        return notUnderstood();
    const char close = *skipSpace(nameEnd);
    if (!((open == '"' && close == '"') || (open == '<' && close == '>')))
        return notUnderstood();
    const std::string includeName(p, nameEnd);

    if (gIncludeDepth >= kMaxIncludeDepth) {
        KV_REGISTRY_WARNING("%s line %d: include of \"%s\" ignored: includes nest at most %d deep", fileName,
                            lineNumber, includeName.c_str(), kMaxIncludeDepth);
        return;
    }
    if (gIncludesThisLoad >= kMaxIncludesPerLoad) {
        KV_REGISTRY_WARNING("%s line %d: include of \"%s\" ignored: one ini file follows at most %d includes",
                            fileName, lineNumber, includeName.c_str(), kMaxIncludesPerLoad);
        return;
    }
    ++gIncludesThisLoad;
    IncludeLevel level;

    std::string folder = fileName;
    const size_t cut = folder.find_last_of("/\\");
    folder = (cut == std::string::npos || cut == 0) ? std::string() : folder.substr(0, cut);

    kvSmartPointer<kvRegistry> included;
    included.adopt(kvRegistry::_instantiateFromPool(getMemoryPool()));
    if (!included)
        return;
    bool loaded = false;
    if (!folder.empty())
        loaded = included->load(includeName.c_str(), folder.c_str());
    if (!loaded)
        loaded = included->load(includeName.c_str(), "");
    if (loaded)
        merge(included, override);
    else
        KV_REGISTRY_WARNING("%s line %d: included file \"%s\" not found; it is ignored", fileName, lineNumber,
                            includeName.c_str());
}

} // namespace Zuz::Core
