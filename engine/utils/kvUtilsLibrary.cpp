#include "engine/utils/kvUtilsLibrary.h"

#include "engine/utils/kvCompression.h"
#include "engine/utils/kvDataPump.h"
#include "engine/utils/kvHistogram.h"
#include "engine/utils/kvObjectRegistryMap.h"
#include "engine/utils/kvRandomNumber.h"
#include "engine/utils/kvStacks.h"
#include "engine/utils/kvValueObjects.h"

namespace Zuz {

namespace {
bool utilsStarted = false;
}

void _libKVUtils_Init() {
    utilsStarted = true;
}
bool kvUtilsLibraryStarted() {
    return utilsStarted;
}

void libKVUtils_arkRegister() {
    using namespace Utils;
    kvAdaptiveFloatHistogramBuilder::arkRegister();
    kvNonRefCountedBoolObjectList::arkRegister();
    kvBoolObjectList::arkRegister();
    kvBoolObject::arkRegister();
    kvCompression::arkRegister();
    kvDataPump::arkRegister();
    kvDataPumpBitMaskInterface::arkRegister();
    kvDataPumpBitMaskSource::arkRegister();
    kvDataPumpFloatLinearInterface::arkRegister();
    kvDataPumpFloatSource::arkRegister();
    kvDataPumpInfo::arkRegister();
    kvDataPumpInterface::arkRegister();
    kvDataPumpList::arkRegister();
    kvDataPumpManager::arkRegister();
    kvDataPumpSource::arkRegister();
    kvDataPumpVec3fLinearInterface::arkRegister();
    kvDataPumpVec3fSource::arkRegister();
    kvDataPumpVec4fBezierInterface::arkRegister();
    kvDataPumpVec4fLinearInterface::arkRegister();
    kvDataPumpVec4fSource::arkRegister();
    kvFieldRefResolver::arkRegister();
    kvFloatHistogram::arkRegister();
    kvNonRefCountedFloatObjectList::arkRegister();
    kvFloatObjectList::arkRegister();
    kvFloatObject::arkRegister();
    kvIntHistogram::arkRegister();
    kvNonRefCountedIntObjectList::arkRegister();
    kvIntObjectList::arkRegister();
    kvIntObject::arkRegister();
    kvNonRefCountedMatrixObjectListStack::arkRegister();
    kvNonRefCountedMatrixObjectList::arkRegister();
    kvMatrixObjectList::arkRegister();
    kvMatrixObject::arkRegister();
    kvMatrixStack::arkRegister();
    kvMeanAndStandardDeviation::arkRegister();
    kvMersenneTwisterRandomNumber::arkRegister();
    kvNonRefCountedObjectStack::arkRegister();
    kvNonUniformIntHistogram::arkRegister();
    kvObjectRefResolver::arkRegister();
    kvObjectRegistryMap::arkRegister();
    kvUnresolvedSymbolList::arkRegister();
    kvUnresolvedSymbol::arkRegister();
    kvObjectStack::arkRegister();
    kvRandomNumber::arkRegister();
    kvHistogramBase::arkRegister();
    kvLongStack::arkRegister();
    kvUnsignedLongStack::arkRegister();
    kvDoubleStack::arkRegister();
    kvUnsignedCharStack::arkRegister();
    kvIntStack::arkRegister();
    kvNonRefCountedVec3fObjectList::arkRegister();
    kvVec3fObjectList::arkRegister();
    kvVec3fObject::arkRegister();
    kvNonRefCountedVec4fObjectList::arkRegister();
    kvVec4fObjectList::arkRegister();
    kvVec4fObject::arkRegister();
}

} // namespace Zuz
