#include "main/util/system/FileHelpers.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_streambuf.hpp>
#include <cstdio>
#include <cstring>
#include <fnmatch.h>
#include <iostream>

namespace fs = boost::filesystem;
namespace io = boost::iostreams;

bool Rename(std::string from, std::string to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool Remove(std::string path) {
    try {
        fs::remove(fs::path(path));
    } catch (const fs::filesystem_error& e) {
        std::clog << "error what " << e.what() << "\n";
        return false;
    }
    return true;
}

namespace {

constexpr std::size_t kMaxPath = 4095;

bool matches(const std::string& pattern, const std::string& leaf) {
    return pattern.empty() || fnmatch(pattern.c_str(), leaf.c_str(), 0) == 0;
}

} // namespace

std::vector<tdFilePath> GetFileLists(std::string folder, std::string pattern) {
    std::vector<std::string> found;
    boost::system::error_code ec;
    const fs::path root(folder);
    const fs::file_status rootStatus = fs::symlink_status(root, ec);
    if (!ec && fs::is_regular_file(rootStatus)) {
        if (matches(pattern, root.filename().string()))
            found.push_back(folder);
    } else if (!ec && fs::is_directory(fs::status(root, ec)) && !ec) {
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
        const fs::recursive_directory_iterator end;
        while (!ec && it != end) {
            const fs::file_status st = it->symlink_status(ec);
            if (!ec && fs::is_regular_file(st)) {
                const std::string leaf = it->path().filename().string();
                // As a file-finding command prints it: the folder as given, a separator unless
                // it ends in one, then the path below it.
                if (matches(pattern, leaf))
                    found.push_back(it->path().string());
            }
            ec.clear();
            it.increment(ec);
            if (ec) {
                // An entry that vanished or cannot be read: skip it and go on.
                ec.clear();
                if (it != end) {
                    it.disable_recursion_pending();
                    it.increment(ec);
                }
            }
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<tdFilePath> result;
    result.reserve(found.size());
    for (const std::string& p : found) {
        if (p.size() > kMaxPath || p.find('\0') != std::string::npos)
            break;
        tdFilePath entry;
        entry.fill('\0');
        std::memcpy(entry.data(), p.data(), p.size());
        result.push_back(entry);
    }
    return result;
}

std::pair<std::string, std::string> SplitPath(std::string path) {
    const fs::path p(path);
    return {p.parent_path().string(), p.filename().string()};
}

const char* splitExt(const char* name, char* ext) {
    std::memset(ext, 0, 7);
    if (!name)
        return ext;
    const char* dot = std::strrchr(name, '.');
    if (dot)
        std::strncpy(ext, dot + 1, 6);
    return ext;
}

bool strfmatch(const char* front, const char* text) {
    while (*front) {
        if (*front != *text)
            return false;
        ++front;
        ++text;
    }
    return true;
}

bool Gzip(std::istream& in, std::ostream& out) {
    try {
        io::filtering_streambuf<io::output> filter;
        filter.push(io::gzip_compressor(io::gzip_params(io::gzip::default_compression), 4096));
        filter.push(out);
        io::copy(in, filter);
    } catch (const std::exception& e) {
        std::clog << "error what " << e.what() << "\n";
        return false;
    }
    return true;
}

bool Ungzip(std::istream& in, std::ostream& out) {
    try {
        io::filtering_streambuf<io::input> filter;
        filter.push(io::gzip_decompressor());
        filter.push(in);
        io::copy(filter, out);
    } catch (const std::exception& e) {
        std::clog << "error what " << e.what() << "\n";
        return false;
    }
    return true;
}
