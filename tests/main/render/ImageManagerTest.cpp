// The image cache by file name: loads once per exact name, forgets on free and freeAll.
#include "main/render/clImageManager.h"

#include "tests/main/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class ImageManagerTest : public render_test::RenderTest {
protected:
    void TearDown() override {
        clImageManager::freeAll();
        RenderTest::TearDown();
    }
    // An uncompressed true-colour TGA of w x h grey pixels.
    std::string writeTga(const char* file, int w, int h) {
        const std::string path = scratch.path() + "/" + file;
        std::ofstream out(path, std::ios::binary);
        const unsigned char header[18] = {
            0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, (unsigned char)w, 0, (unsigned char)h, 0, 32, 8};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        for (int i = 0; i < w * h; ++i)
            out.write("\x80\x80\x80\xff", 4);
        return path;
    }
};

TEST_F(ImageManagerTest, ANameIsLoadedOnceAndFoundAfterwards) {
    const std::string path = writeTga("a.tga", 4, 2);
    testing::internal::CaptureStdout();
    Zuz::Gfx::kvImage* first = clImageManager::get(path.c_str());
    Zuz::Gfx::kvImage* second = clImageManager::get(path.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->_px, 4u);
    EXPECT_STREQ(first->getName(), path.c_str());
    const std::string asked = "clImageManager::get( \"" + path + "\" ) \n";
    EXPECT_EQ(out, asked + "  is not found.\n  append list.\n" + asked + "  is found.\n");
    EXPECT_EQ(clImageManager::getCount(), 1);
}

TEST_F(ImageManagerTest, NamesDifferingInCaseAreTwoEntriesAndAMissingFileStaysCached) {
    writeTga("b.tga", 2, 2);
    const std::string lower = scratch.path() + "/b.tga";
    const std::string upper = scratch.path() + "/B.tga"; // no such file
    Zuz::Gfx::kvImage* a = clImageManager::get(lower.c_str());
    Zuz::Gfx::kvImage* b = clImageManager::get(upper.c_str());
    EXPECT_NE(a, b);
    EXPECT_EQ(clImageManager::getCount(), 2);
    EXPECT_EQ(b->_px, 0u);
    writeTga("B.tga", 2, 2); // appearing later changes nothing: the empty image is kept
    EXPECT_EQ(clImageManager::get(upper.c_str()), b);
    EXPECT_EQ(b->_px, 0u);
}

TEST_F(ImageManagerTest, FreeDropsOneNameAndFreeAllEveryName) {
    const std::string a = writeTga("a.tga", 2, 2);
    const std::string b = writeTga("b.tga", 2, 2);
    Zuz::Gfx::kvImage* imageA = clImageManager::get(a.c_str());
    imageA->ref();
    clImageManager::get(b.c_str());
    clImageManager::free("never asked");
    EXPECT_EQ(clImageManager::getCount(), 2);
    clImageManager::free(a.c_str());
    EXPECT_EQ(clImageManager::getCount(), 1);
    EXPECT_STREQ(imageA->getName(), a.c_str()); // lives on while held
    Zuz::Gfx::kvImage* again = clImageManager::get(a.c_str());
    EXPECT_NE(again, imageA);
    imageA->release();
    clImageManager::freeAll();
    EXPECT_EQ(clImageManager::getCount(), 0);
    EXPECT_NE(clImageManager::get(b.c_str()), nullptr);
    EXPECT_EQ(clImageManager::getCount(), 1);
}

} // namespace
