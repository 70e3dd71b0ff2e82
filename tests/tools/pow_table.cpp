// Prints every power the maze and the chests take of a unit draw, so two platforms can be compared.
#include <cmath>
#include <cstdio>

int main()
{
    for (int r = 0; r <= 32767; ++r) {
        double u = r * 0x1p-15;
        std::printf("%d %a %a\n", r, std::pow(u, 90.0), std::pow(u, 4.0));
    }
}
