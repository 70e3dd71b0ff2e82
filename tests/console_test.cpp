// The console's output buffer: what it holds back, and the 1 MiB bound at which it lets go.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/console.h"

namespace starveling::testing {
namespace {

constexpr std::size_t MIB = std::size_t{1} << 20;

// Standard output sent to a file for the length of a test, so that what has
// reached the kernel can be measured between two calls. gtest writes its own
// failures to standard output too, so the checks come after it is put back.
class OutputToFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::fflush(stdout);
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
        saved_ = ::dup(STDOUT_FILENO);
        ASSERT_GE(saved_, 0);
        ASSERT_GE(::dup2(::fileno(file_), STDOUT_FILENO), 0);
        console_reset();
    }
    void TearDown() override
    {
        console_reset();
        put_back();
        if (file_ != nullptr) std::fclose(file_);
    }
    void put_back()
    {
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    std::size_t written() const
    {
        struct stat status {};
        ::fstat(::fileno(file_), &status);
        return static_cast<std::size_t>(status.st_size);
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

TEST_F(OutputToFile, HoldsLessThanOneMebibyteAndWritesTheRestAsItComes)
{
    std::vector<std::size_t> sizes;
    out_text(std::string(MIB - 1, 'a'));
    sizes.push_back(written());  // held: one byte short of the bound
    out_text("b");
    sizes.push_back(written());  // the bound reached: all of it leaves
    out_text(std::string(MIB, 'c'));
    sizes.push_back(written());  // a text as large as the bound leaves at once
    out_line("d");
    sizes.push_back(written());  // held again
    bool flushed = console_flush();
    sizes.push_back(written());
    put_back();
    EXPECT_TRUE(flushed);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, MIB, 2 * MIB, 2 * MIB, 2 * MIB + 2}));
}

}  // namespace
}  // namespace starveling::testing
