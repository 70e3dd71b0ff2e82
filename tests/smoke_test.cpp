// Placeholder so the suite builds while the real tests are written.
#include <gtest/gtest.h>

TEST(Smoke, Builds) { SUCCEED(); }
