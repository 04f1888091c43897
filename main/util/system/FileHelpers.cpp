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
#include <zlib.h>

namespace fs = boost::filesystem;
namespace io = boost::iostreams;

bool Rename(std::string from, std::string to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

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

namespace {

// The caller's output stream as a boost sink that fails loudly: a stream that
// takes no bytes (a file that failed to open, a full disk) ends the copy with
// an error instead of being retried for ever.
class clCheckedSink {
public:
    using char_type = char;
    using category = io::sink_tag;

    explicit clCheckedSink(std::ostream& out) : out_(&out) {}

    std::streamsize write(const char* s, std::streamsize n) {
        out_->write(s, n);
        if (!*out_)
            throw std::ios_base::failure("the output refused the data");
        return n;
    }

private:
    std::ostream* out_;
};

bool finishOutput(std::ostream& out) {
    out.flush();
    if (!out) {
        std::clog << "error what the output refused the data\n";
        return false;
    }
    return true;
}

constexpr unsigned char kGzipMagic0 = 0x1F;
constexpr unsigned char kGzipMagic1 = 0x8B;

// The input of Ungzip, read in blocks, with the look-ahead that the member
// boundary needs.
class clGzipInput {
public:
    explicit clGzipInput(std::istream& in) : in_(in) {}

    // Makes at least `n` bytes available unless the input ends first; false
    // when fewer are left.
    bool fill(std::size_t n) {
        if (avail() >= n)
            return true;
        if (pos_ > 0) {
            buffer_.erase(0, pos_);
            pos_ = 0;
        }
        char block[16384];
        while (buffer_.size() < n) {
            std::streambuf* const sb = in_.rdbuf();
            const std::streamsize got = sb ? sb->sgetn(block, sizeof block) : 0;
            if (got <= 0)
                return false;
            buffer_.append(block, static_cast<std::size_t>(got));
        }
        return true;
    }
    std::size_t avail() const { return buffer_.size() - pos_; }
    const unsigned char* data() const {
        return reinterpret_cast<const unsigned char*>(buffer_.data()) + pos_;
    }
    void consume(std::size_t n) { pos_ += n; }

private:
    std::istream& in_;
    std::string buffer_;
    std::size_t pos_ = 0;
};

void reportGzipError(const char* what) {
    std::clog << "error what " << what << "\n";
}

// After a complete member: another member follows when the gzip magic does;
// zero bytes up to the end are padding; anything else is trailing garbage that
// is reported and ignored, as gzip itself does. False when a member start is
// cut short.
enum class emAfterMember { kAnotherMember, kEnd, kBroken };

emAfterMember afterMember(clGzipInput& input) {
    if (!input.fill(1))
        return emAfterMember::kEnd;
    if (input.data()[0] == kGzipMagic0) {
        if (!input.fill(2)) {
            reportGzipError("gzip: unexpected end of file");
            return emAfterMember::kBroken;
        }
        if (input.data()[1] == kGzipMagic1)
            return emAfterMember::kAnotherMember;
    }
    bool zeros = true;
    do {
        const unsigned char* p = input.data();
        for (std::size_t i = 0; i < input.avail() && zeros; ++i)
            zeros = p[i] == 0;
        input.consume(input.avail());
    } while (zeros && input.fill(1));
    if (!zeros)
        std::clog << "warning: gzip: decompression OK, trailing garbage ignored\n";
    return emAfterMember::kEnd;
}

} // namespace

bool Gzip(std::istream& in, std::ostream& out) {
    if (in.fail() || out.fail()) {
        std::clog << "error what " << (in.fail() ? "the input" : "the output") << " is not usable\n";
        return false;
    }
    try {
        io::filtering_streambuf<io::output> filter;
        filter.push(io::gzip_compressor(io::gzip_params(io::gzip::default_compression), 4096));
        filter.push(clCheckedSink(out));
        io::copy(in, filter);
    } catch (const std::exception& e) {
        std::clog << "error what " << e.what() << "\n";
        return false;
    }
    if (in.bad()) {
        std::clog << "error what the input could not be read\n";
        return false;
    }
    return finishOutput(out);
}

bool Ungzip(std::istream& in, std::ostream& out, std::size_t maxBytes) {
    if (out.fail()) {
        reportGzipError("the output is not usable");
        return false;
    }
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
        reportGzipError("gzip: no memory");
        return false;
    }
    clGzipInput input(in);
    unsigned char plain[16384];
    std::size_t written = 0;
    bool ok = true;
    while (ok) {
        if (input.avail() == 0 && !input.fill(1)) {
            // The input ended inside a member (an empty input included).
            reportGzipError("gzip: unexpected end of file");
            ok = false;
            break;
        }
        const std::size_t chunk = std::min<std::size_t>(input.avail(), 1u << 30);
        zs.next_in = const_cast<Bytef*>(input.data());
        zs.avail_in = static_cast<uInt>(chunk);
        int status = Z_OK;
        do {
            zs.next_out = plain;
            zs.avail_out = sizeof plain;
            status = inflate(&zs, Z_NO_FLUSH);
            const std::size_t produced = sizeof plain - zs.avail_out;
            if (produced > 0) {
                if (written + produced > maxBytes) {
                    reportGzipError("gzip: the plain data is larger than allowed");
                    ok = false;
                    break;
                }
                out.write(reinterpret_cast<const char*>(plain), static_cast<std::streamsize>(produced));
                if (!out) {
                    reportGzipError("the output refused the data");
                    ok = false;
                    break;
                }
                written += produced;
            }
        } while (status == Z_OK && zs.avail_out == 0);
        input.consume(chunk - zs.avail_in);
        if (!ok)
            break;
        if (status == Z_STREAM_END) {
            const emAfterMember next = afterMember(input);
            if (next == emAfterMember::kBroken)
                ok = false;
            if (next != emAfterMember::kAnotherMember)
                break;
            inflateReset(&zs);
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            // A damaged header or body, or a trailer whose CRC or length disagrees.
            reportGzipError(zs.msg ? zs.msg : "gzip: damaged data");
            ok = false;
        }
    }
    inflateEnd(&zs);
    return ok && finishOutput(out);
}
