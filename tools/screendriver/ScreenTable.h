#pragma once
// The screens the screen driver can run, by name.
#include "main/card/clK3V9Card.h"

#include <string>
#include <vector>

namespace screendriver {

// What a screen function may take: numbers from --arg, a blank card.
struct stArgs {
    std::vector<double> numbers;
    clK3V9Card card;
    int writeMode = 0;
    int number(std::size_t i) const { return i < numbers.size() ? static_cast<int>(numbers[i]) : 0; }
};

struct stScreen {
    const char* name;
    int (*run)(stArgs&);
};

const std::vector<stScreen>& screens();
// The driver's own screen of the menu widgets (spin box, menu bar, message box, text, fade).
int seqWidgetTest();

} // namespace screendriver
