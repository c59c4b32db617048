// The simplest scan loop worth the name, as a yardstick for the engine's own on one core: read each
// file, test the 4-byte length field at every 4-byte step, decode the candidate as strict UTF-8,
// look every code point up in a table of allowed characters, keep nothing.
// Usage: quorix-refloop FILE...   (prints the number of strings found and the bytes read)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t MinSize = 2, MaxSize = 100000, Align = 4;

// Strict UTF-8 decoding of one code point at P (below End); 0 bytes on an invalid sequence.
inline int DecodeUtf8(const uint8_t* P, const uint8_t* End, uint32_t& Cp) {
    uint8_t B = P[0];
    if (B < 0x80) {
        Cp = B;
        return 1;
    }
    int N = B >= 0xF0 ? 4 : B >= 0xE0 ? 3 : B >= 0xC2 ? 2 : 0;
    if (N == 0 || B > 0xF4 || End - P < N) return 0;
    Cp = B & (0x7F >> N);
    for (int i = 1; i < N; ++i) {
        if ((P[i] & 0xC0) != 0x80) return 0;
        Cp = (Cp << 6) | (P[i] & 0x3F);
    }
    if ((N == 3 && (Cp < 0x800 || (Cp >= 0xD800 && Cp <= 0xDFFF))) || (N == 4 && (Cp < 0x10000 || Cp > 0x10FFFF)))
        return 0;
    return N;
}

size_t ScanBuffer(const uint8_t* Data, size_t Size, const std::vector<uint8_t>& Allowed) {
    size_t Found = 0;
    size_t Pos = 0;
    while (Pos + 4 <= Size) {
        uint32_t L;
        std::memcpy(&L, Data + Pos, 4);
        const size_t At = Pos + 4;
        if (L < MinSize || L > MaxSize || L > Size - At) {
            Pos += 4;
            continue;
        }
        const uint8_t* P = Data + At;
        const uint8_t* End = P + L;
        bool Ok = true;
        while (Ok && P < End) {
            uint32_t Cp;
            int N = DecodeUtf8(P, End, Cp);
            Ok = N > 0 && Allowed[Cp];
            P += N;
        }
        if (!Ok) {
            Pos += 4;
            continue;
        }
        ++Found;
        Pos = At + L + (L % Align ? Align - L % Align : 0);
    }
    return Found;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<uint8_t> Allowed(0x110000, 0);
    for (uint32_t C = 0x20; C <= 0x7E; ++C) Allowed[C] = 1;
    std::vector<uint8_t> Buffer;
    size_t Found = 0, Bytes = 0;
    for (int i = 1; i < argc; ++i) {
        int Handle = ::open(argv[i], O_RDONLY | O_CLOEXEC);
        struct stat Info;
        if (Handle < 0 || ::fstat(Handle, &Info) != 0) {
            std::perror(argv[i]);
            return 2;
        }
        Buffer.resize(size_t(Info.st_size));
        size_t Done = 0;
        while (Done < Buffer.size()) {
            ssize_t n = ::read(Handle, Buffer.data() + Done, Buffer.size() - Done);
            if (n <= 0) break;
            Done += size_t(n);
        }
        ::close(Handle);
        Found += ScanBuffer(Buffer.data(), Done, Allowed);
        Bytes += Done;
    }
    std::printf("strings: %zu, bytes: %zu\n", Found, Bytes);
    return 0;
}
