#include "engine/core/kvArkCore.h"
#include "engine/core/kvDataLists.h"
#include "engine/core/kvInternalObjectList.h"
#include "engine/core/kvMemoryRefMetaField.h"
#include "engine/core/kvMetaEnum.h"
#include "engine/core/kvMetaObject.h"
#include "engine/core/kvRefMetaField.h"
#include "engine/core/kvScalarMetaField.h"
#include "engine/core/kvStringMetaField.h"
#include "engine/core/kvStringPool.h"
#include "engine/core/kvStringRefList.h"

namespace Zuz::Core {

// Every class of the core library, for readers of scene files.
void libKVCore_arkRegister() {
  using Register = void (*)();
  static const Register classes[] = {
      &kvMetaEnum::arkRegister,
      &kvStringPool::arkRegister,
      &kvDataList::arkRegister,
      &kvBoolList::arkRegister,
      &kvCharList::arkRegister,
      &kvCharListNoClean::arkRegister,
      &kvUnsignedCharList::arkRegister,
      &kvShortList::arkRegister,
      &kvUnsignedShortList::arkRegister,
      &kvIntList::arkRegister,
      &kvIntListNoClean::arkRegister,
      &kvUnsignedIntList::arkRegister,
      &kvUnsignedIntListNoClean::arkRegister,
      &kvLongList::arkRegister,
      &kvUnsignedLongList::arkRegister,
      &kvFloatList::arkRegister,
      &kvDoubleList::arkRegister,
      &kvPointerList::arkRegister,
      &kvStringRefList::arkRegister,
      &kvBoolMetaField::arkRegister,
      &kvCharMetaField::arkRegister,
      &kvUnsignedCharMetaField::arkRegister,
      &kvShortMetaField::arkRegister,
      &kvUnsignedShortMetaField::arkRegister,
      &kvIntMetaField::arkRegister,
      &kvUnsignedIntMetaField::arkRegister,
      &kvLongMetaField::arkRegister,
      &kvUnsignedLongMetaField::arkRegister,
      &kvFloatMetaField::arkRegister,
      &kvDoubleMetaField::arkRegister,
      &kvEnumMetaField::arkRegister,
      &kvRawRefMetaField::arkRegister,
      &kvObjectRefMetaField::arkRegister,
      &kvRawRefArrayMetaField::arkRegister,
      &kvObjectRefArrayMetaField::arkRegister,
      &kvMemoryRefMetaField::arkRegister,
      &kvMemoryRefArrayMetaField::arkRegister,
      &kvStringMetaField::arkRegister,
      &kvStringArrayMetaField::arkRegister,
  };
  for (Register r : classes)
    r();
}

}  // namespace Zuz::Core
