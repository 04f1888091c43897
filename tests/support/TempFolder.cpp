#include "tests/support/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace zz::test {

namespace {

std::string temporaryArea() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base != '\0' ? base : "/tmp";
}

// The folder made under `base`, or empty with the reason in `why`.
std::string makeFolder(std::string base, std::string_view tag, std::string& why) {
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string pattern = base + "/" + std::string(tag) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        why = "cannot make " + pattern + ": " + std::strerror(errno);
        return {};
    }
    return buffer.data();
}

} // namespace

TempFolder::TempFolder(std::string_view tag) : TempFolder(tag, temporaryArea()) {}

TempFolder::TempFolder(std::string_view tag, std::string_view base) {
    std::string why;
    m_path = makeFolder(std::string(base), tag, why);
    if (m_path.empty())
        throw std::runtime_error(why);
}

TempFolder::~TempFolder() {
    remove();
}

TempFolder::TempFolder(TempFolder&& other) noexcept : m_path(std::move(other.m_path)) {
    other.m_path.clear();
}

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
    if (this != &other) {
        remove();
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

std::string TempFolder::file(std::string_view name) const {
    return m_path + "/" + std::string(name);
}

void TempFolder::remove() noexcept {
    if (m_path.empty())
        return;
    // A test may leave read-only folders behind (stores that must refuse writes): open them first.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
    m_path.clear();
}

std::string makeTempFolder(std::string_view tag) {
    std::string why;
    return makeFolder(temporaryArea(), tag, why);
}

} // namespace zz::test
