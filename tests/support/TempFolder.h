#pragma once

// Scratch folders for tests: a fresh, empty, private folder under $TMPDIR (else /tmp), removed with
// everything in it when its owner goes.

#include <string>
#include <string_view>

namespace zz::test {

class TempFolder {
public:
    // Makes "<tag>-XXXXXX" under the temporary area; throws std::runtime_error (naming the folder and
    // the reason) when it cannot be made, which fails the test that asked for it.
    explicit TempFolder(std::string_view tag = "test");
    // The same under `base` instead (a memory file system such as /dev/shm, for a test that writes a
    // lot); `base` must exist.
    TempFolder(std::string_view tag, std::string_view base);
    ~TempFolder();
    TempFolder(TempFolder&& other) noexcept;
    TempFolder& operator=(TempFolder&& other) noexcept;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    // The path of `name` inside the folder.
    std::string file(std::string_view name) const;

private:
    void remove() noexcept;
    std::string m_path;
};

// A fresh folder "<tag>-XXXXXX" under the temporary area that the caller removes; empty when it
// cannot be made.
std::string makeTempFolder(std::string_view tag);

} // namespace zz::test
