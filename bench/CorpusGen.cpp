// Writes a corpus of Unity-like serialized files: 4-byte little-endian lengths, 4-byte alignment,
// UTF-8 strings among floats, small integers and 8-byte identifiers.
// Usage: quorix-corpus OUTDIR TOTAL_BYTES SEED [FILE_BYTES]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "uCorpus.h"

using QXCorpus::TWriter;


int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUTDIR TOTAL_BYTES SEED [FILE_BYTES]\n", argv[0]);
        return 2;
    }
    std::filesystem::path Out = argv[1];
    const uint64_t Total = std::stoull(argv[2]);
    const uint32_t Seed = uint32_t(std::stoul(argv[3]));
    const uint64_t FileBytes = argc > 4 ? std::stoull(argv[4]) : 900000;
    std::filesystem::create_directories(Out);
    uint64_t Written = 0;
    for (int File = 0; Written < Total; ++File) {
        TWriter W(Seed * 7919u + uint32_t(File));
        uint64_t Target = std::min(FileBytes, Total - Written);
        W.U32(0x00000016); // a header that is no string
        W.U32(uint32_t(Target));
        while (W.Bytes().size() < Target) W.Object();
        char Name[64];
        std::snprintf(Name, sizeof Name, "level%d/sharedassets%04d.assets", File % 8, File);
        std::filesystem::create_directories((Out / Name).parent_path());
        std::ofstream(Out / Name, std::ios::binary)
            .write(reinterpret_cast<const char*>(W.Bytes().data()), std::streamsize(W.Bytes().size()));
        Written += W.Bytes().size();
    }
    std::printf("%llu bytes\n", (unsigned long long)Written);
    return 0;
}
