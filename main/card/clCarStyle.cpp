#include "main/card/clCarStyle.h"

int clCarStyle::getTargetLevel(int winCount) const {
    const int level = GetTargetLevel(car_, tuneSum());
    return level == 8 && winCount >= 300 ? 9 : level;
}

bool clCarStyle::operator==(const clCarStyle& o) const {
    return car_.get() == o.car_.get() && custom_color_.get() == o.custom_color_.get() &&
           vinyl_.get() == o.vinyl_.get() && bonnet_.get() == o.bonnet_.get() &&
           wing_.get() == o.wing_.get() && aero_.get() == o.aero_.get() &&
           aero_mirror_.get() == o.aero_mirror_.get() && wheel_.get() == o.wheel_.get() &&
           neon_.get() == o.neon_.get() && tune_power_.get() == o.tune_power_.get() &&
           tune_handling_.get() == o.tune_handling_.get() && dress_x_.get() == o.dress_x_.get();
}

std::ostream& clCarStyle::operator<<(std::ostream& out) {
    clCarStyleOut printer(out);
    apply(printer);
    return out;
}

std::string clCarStyleOut::prefix() const {
    std::string joined;
    for (const auto& p : prefixes_)
        joined += p;
    return joined;
}
