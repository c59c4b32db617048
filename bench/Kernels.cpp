// Kernels of the scan: the length-field walk with the reader, and the acceptance check.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "charset/uUcdCache.h"
#include "engine/uQuorix.h"
#include "uCorpus.h"

namespace {

std::vector<uint8_t> MakeData(size_t Size) {
    QXCorpus::TWriter W(42);
    while (W.Bytes().size() < Size) W.Object();
    return W.Bytes();
}

void SetUp(TQXList& List) {
    // The shipped Unicode data, without touching any configuration of the user's.
    static const std::string Cfg = "/tmp/quorix-bench/quorix.cfg";
    std::filesystem::create_directories("/tmp/quorix-bench");
    LoadUcdData(List.CharList(), Cfg, UcdDataDir());
    List.CharList().SetCharRange({TQXCharRange::Create(0x20, 0x7E)});
}

// ScanNextText over 1 MB of corpus data until its end: the walk, the reader and the check.
void BM_ScanNextText(benchmark::State& State) {
    std::vector<uint8_t> Data = MakeData(1 << 20);
    TQXList List("/tmp/quorix-bench.cfg");
    SetUp(List);
    std::string_view Text;
    int32_t Lead, Trail, Multi;
    for (auto _ : State) {
        TQXMemoryStream Stream{Data.data(), int64_t(Data.size()), 0};
        int64_t Found = 0;
        while (Stream.Position < Stream.Size)
            if (List.ScanNextText(&Stream, Text, Lead, Trail, Multi) < Stream.Size) ++Found;
        benchmark::DoNotOptimize(Found);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Data.size()));
}
BENCHMARK(BM_ScanNextText);

// The reader alone on one string.
void BM_ScanGetTextBytes(benchmark::State& State) {
    TQXList List("/tmp/quorix-bench.cfg");
    SetUp(List);
    std::string Sentence = "Hello traveler, what brings you to our village before night falls?";
    std::vector<uint8_t> Data(Sentence.begin(), Sentence.end());
    Data.resize((Data.size() + 3) / 4 * 4, 0);
    std::string_view Text;
    for (auto _ : State) {
        TQXMemoryStream Stream{Data.data(), int64_t(Data.size()), 0};
        uint64_t L = Sentence.size();
        uint32_t Align;
        benchmark::DoNotOptimize(List.ScanGetTextBytes(Stream, L, Text, Align));
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Sentence.size()));
}
BENCHMARK(BM_ScanGetTextBytes);

// The acceptance check of a decoded text of Range(0) characters.
void BM_ScanCheckText(benchmark::State& State) {
    TQXList List("/tmp/quorix-bench.cfg");
    SetUp(List);
    std::vector<uint8_t> Data(size_t(State.range(0)), 'a');
    TQXMemoryStream Stream{Data.data(), int64_t(Data.size()), 0};
    uint64_t L = Data.size();
    uint32_t Align;
    std::string_view Text;
    List.Options().SetValue(qxoStrAlign, 1);
    List.ScanGetTextBytes(Stream, L, Text, Align); // fills the code-point buffer the check reads
    for (auto _ : State) {
        bool Skip;
        benchmark::DoNotOptimize(List.ScanCheckText(Text, Skip));
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * State.range(0));
}
BENCHMARK(BM_ScanCheckText)->Arg(16)->Arg(256)->Arg(4096);

} // namespace

BENCHMARK_MAIN();
