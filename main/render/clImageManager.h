#pragma once
// A process-wide cache of engine images keyed by the exact file name they were asked for: a name
// asked for again gives the image loaded the first time (even one whose file could not be read).
#include "engine/gfx/kvImage.h"

class clImageManager {
public:
    clImageManager() = delete;

    // The cached image of `name`, loaded and kept now when it is not cached (no reference is added
    // for the caller: the cache holds the image until free or freeAll).
    static Zuz::Gfx::kvImage* get(const char* name);
    // Drops the cached image of that name (it lives on while others hold it).
    static void free(const char* name);
    // Drops every cached image.
    static void freeAll();
    static int getCount();

private:
    static int find(const char* name);
    static inline Zuz::Gfx::kvImageList* sm_image_list = nullptr;
};
