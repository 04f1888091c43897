#include "main/car/clEffIdType.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "main/car/clTargetDefault.h"

clEffIdType::clEffIdType(int n) {
    n = std::clamp(n, 0, clTargetDefault::size() - 1);
    id1_ = static_cast<unsigned long>(n);
    id2_ = static_cast<unsigned long>(std::clamp(clTargetDefault(n).getCarNumber(), 0, 999999));
    id_devel_ = true;
}

std::string clEffIdType::getFileName() const {
    char text[32];
    std::snprintf(text, sizeof text, "%d-%06u-%06u", id_devel_ ? 1 : 0, static_cast<unsigned>(id1_.get()),
                  static_cast<unsigned>(id2_.get()));
    return text;
}

std::wstring clEffIdType::getDevelName() const {
    if (!id_devel_)
        return std::wstring(5, L'\u3000');
    return clTargetDefault(static_cast<int>(id1_.get())).getName();
}

bool clEffIdType::operator<(const clEffIdType& o) const {
    return std::make_tuple(id1_.get(), id2_.get(), id_devel_) <
           std::make_tuple(o.id1_.get(), o.id2_.get(), o.id_devel_);
}

std::ostream& clEffIdType::operator<<(std::ostream& out) const {
    out << "id1_ " << id1_.get() << '\n';
    out << "id2_ " << id2_.get() << '\n';
    out << "id_devel_ " << (id_devel_ ? 1 : 0) << '\n';
    return out;
}
