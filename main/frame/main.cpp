#include <cstdio>

int main() {
    std::puts("");
    std::puts("Hello,world! 1");
    return 0;
}
