#pragma once

namespace Zuz::Core {

// What a directory slot's referent is, as far as references in a scene file may rely on. The
// directory's entries answer it (kvDirEntry::ReferentKind), and so do the infos for their keys.
enum kvReferentKind { kReferentNone = 0, kReferentObject = 1, kReferentMemory = 2, kReferentRaw = 3 };

} // namespace Zuz::Core
