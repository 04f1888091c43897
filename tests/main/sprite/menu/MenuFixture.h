#pragma once
// A working folder whose data/anime/ holds animation files of many frames for
// the ids a widget loads, the real image table, and the main layer open.
#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteManager.h"
#include "tables/sprite/AnimeTable.h"
#include "tests/main/sprite/SpriteSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_folder.path() + "/data/anime");
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.path());
        clImageResourceManager::create(ImageFileList, nsImage::kImageFileCount);
        clSpriteManager::setMain(&m_layer);
        m_layer.begin();
    }
    void TearDown() override {
        clSpriteManager::setMain(nullptr);
        std::filesystem::current_path(m_old);
        clImageResourceManager::destroy();
    }
    // Files of `frames` frames for each animation id.
    void animes(std::initializer_list<int> ids, int frames = 500) {
        for (int id : ids)
            sprite_test::writeFile(sprite_anime_data_file[id], sprite_test::framesOfOnePart(frames, 700));
    }

    zz::test::TempFolder m_folder{"menu"};
    std::filesystem::path m_old;
    clSpriteManager m_layer{512};
};
