// quorix-cli: the batch front end of the Quorix engine.
#include <cstdio>
#include <cstring>

static const char* const Usage =
    "Usage: quorix-cli COMMAND [ARGS] [OPTIONS]\n"
    "Quorix " QUORIX_VERSION " - finds, exports and rewrites the texts of game data files.\n"
    "\n"
    "Options:\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::fputs(Usage, stdout);
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::puts(QUORIX_VERSION);
        return 0;
    }
    std::fprintf(stderr, "quorix-cli: unknown command '%s' (see --help)\n", argv[1]);
    return 2;
}
