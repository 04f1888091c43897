#pragma once

// Objects of classes that a scene file describes and the program lacks
// (blind classes). Such an object is built by its nearest known ancestor's
// constructor, so its own class is kept beside it rather than in its code.

namespace Zuz::Core {

class kvObject;
class kvMetaObject;

// Called by construction once the object's storage holds it.
void kvMarkBlindObject(kvObject* object, kvMetaObject* meta);
// Called by the release before the object's storage goes.
void kvForgetBlindObject(const kvObject* object);
// The blind class of a marked object; fallback when it has none.
kvMetaObject* kvBlindClassOf(const kvObject* object, kvMetaObject* fallback);
int kvBlindObjectCount();

} // namespace Zuz::Core
