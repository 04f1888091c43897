#include "main/render/clImageManager.h"

#include "engine/core/io/kvOutput.h"

#include <cstring>

using Zuz::Core::kvOutput;
using Zuz::Gfx::kvImage;
using Zuz::Gfx::kvImageList;

int clImageManager::find(const char* name) {
    if (!sm_image_list || !name)
        return -1;
    for (int i = 0; i < sm_image_list->getCount(); ++i) {
        const kvImage* image = sm_image_list->get(i);
        if (image && image->getName() && std::strcmp(image->getName(), name) == 0)
            return i;
    }
    return -1;
}

kvImage* clImageManager::get(const char* name) {
    if (!name)
        return nullptr;
    kvOutput::toStandardOut("clImageManager::get( \"%s\" ) \n", name);
    kvOutput::flushStandardOut();
    if (const int found = find(name); found >= 0) {
        kvOutput::toStandardOut("  is found.\n");
        kvOutput::flushStandardOut();
        return sm_image_list->get(found);
    }
    kvOutput::toStandardOut("  is not found.\n");
    kvOutput::flushStandardOut();
    if (!sm_image_list)
        sm_image_list = static_cast<kvImageList*>(kvImageList::_instantiate());
    kvImage* image = kvImage::_instantiateFromPool(nullptr);
    image->setName(name);
    (void)image->load(name);
    sm_image_list->append(image);
    image->release(); // the list holds it
    kvOutput::toStandardOut("  append list.\n");
    kvOutput::flushStandardOut();
    return image;
}

void clImageManager::free(const char* name) {
    if (const int found = find(name); found >= 0)
        sm_image_list->remove(found);
}

void clImageManager::freeAll() {
    // The list itself goes too (made again by the next get), so the engine can stop without it.
    if (sm_image_list) {
        sm_image_list->setCount(0);
        sm_image_list->release();
        sm_image_list = nullptr;
    }
}

int clImageManager::getCount() {
    return sm_image_list ? sm_image_list->getCount() : 0;
}
