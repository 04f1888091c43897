#pragma once
// Least form of the display layer's key codes: the values the game's input
// devices name.
namespace Zuz::Display {

class kvKey {
public:
    enum KEY_VALUES : int {
        KEY_NONE = 0,
        A = 65,
        B = 66,
        C = 67,
        D = 68,
        E = 69,
        F = 70,
        G = 71,
        H = 72,
        I = 73,
        J = 74,
        K = 75,
        L = 76,
        M = 77,
        N = 78,
        O = 79,
        P = 80,
        Q = 81,
        R = 82,
        S = 83,
        T = 84,
        U = 85,
        V = 86,
        W = 87,
        X = 88,
        Y = 89,
        Z = 90,
        LEFT_ARROW = 128,
        UP_ARROW = 129,
        RIGHT_ARROW = 130,
        DOWN_ARROW = 131,
    };
};

} // namespace Zuz::Display
