#pragma once

// Every class of the graphics library, for code that registers or lists them.

#include "engine/gfx/kvCapabilityManager.h"
#include "engine/gfx/kvClut.h"
#include "engine/gfx/kvContextExtensions.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxTypes.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvImageConvert.h"
#include "engine/gfx/kvImageFiles.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvParticleArray.h"
#include "engine/gfx/kvPointSpriteExt.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/gfx/kvVertexArray1_1.h"
#include "engine/gfx/kvVertexArray2.h"
#include "engine/gfx/kvVertexFormat.h"
#include "engine/gfx/kvVisualContext.h"
