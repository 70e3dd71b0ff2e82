// The benchmark runner; it takes one option of its own, --walk=FILE, before Google Benchmark's.
#include <benchmark/benchmark.h>

#include <string_view>

#include "support.h"

int main(int argc, char** argv)
{
    constexpr std::string_view walk_option = "--walk=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with(walk_option))
            starveling::bench::load_walk(std::string(argument.substr(walk_option.size())));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
