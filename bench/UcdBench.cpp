// The Unicode data path: reading the full UnicodeData.txt and writing its cache, and the start-up
// load from the caches.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "charset/uUcdCache.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own below the temp folder, removed at the end.
struct TScratch {
    fs::path Path = fs::temp_directory_path() / ("quorix-ucd-bench-" + std::to_string(::getpid()));
    TScratch() { fs::create_directories(Path); }
    ~TScratch() {
        std::error_code Error;
        fs::remove_all(Path, Error);
    }
};

std::string DataFile(const char* Name) {
    return (fs::path(UcdDataDir()) / Name).string();
}

// UnicodeData.txt (1.1 M entries) into a table with its categories, then the repertoire cache.
void BM_LoadUnicodeDataAndWriteCache(benchmark::State& State) {
    TScratch Scratch;
    const std::string Ucd = (Scratch.Path / "ucd.xml").string();
    for (auto _ : State) {
        TQXCharList Chars;
        Chars.Categories().LoadFromFile(DataFile("PropertyValueAliases.txt"));
        Chars.LoadFromFile(DataFile("UnicodeData.txt"));
        Chars.SaveToXml(Ucd, UcdRepertoirePath);
        benchmark::DoNotOptimize(Chars.Count());
    }
}
BENCHMARK(BM_LoadUnicodeDataAndWriteCache)->Unit(benchmark::kMillisecond);

// The start-up load from caches seeded once.
void BM_LoadUcdDataFromCaches(benchmark::State& State) {
    TScratch Scratch;
    const std::string Cfg = (Scratch.Path / "quorix.cfg").string();
    {
        TQXCharList Seed;
        LoadUcdData(Seed, Cfg, UcdDataDir());
    }
    for (auto _ : State) {
        TQXCharList Chars;
        LoadUcdData(Chars, Cfg, "");
        benchmark::DoNotOptimize(Chars.Count());
    }
}
BENCHMARK(BM_LoadUcdDataFromCaches)->Unit(benchmark::kMillisecond);

// The seeding of an empty folder: three files read, both caches written.
void BM_SeedFromShippedData(benchmark::State& State) {
    for (auto _ : State) {
        TScratch Scratch;
        TQXCharList Chars;
        LoadUcdData(Chars, (Scratch.Path / "quorix.cfg").string(), UcdDataDir());
        benchmark::DoNotOptimize(Chars.Count());
    }
}
BENCHMARK(BM_SeedFromShippedData)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
