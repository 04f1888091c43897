#pragma once
// The credits' events counted in the operator's bookkeeping: coins and service
// credits inserted, a game started (a play), a continue (a play and a
// continue), a card bought, renewed or transferred (a card out). The
// application installs it once the bookkeeping is made; with no bookkeeping
// made, nothing is counted.
class clCoinBookKeeping {
public:
    static void install();
    static void uninstall();
};
