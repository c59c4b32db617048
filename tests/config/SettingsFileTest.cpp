// Settings files (configuration, Unicode cache, filter files) are read only when they are regular
// files of a sane size: nothing blocks, nothing reads without end.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "TestUtil.h"
#include "config/uXml.h"

using namespace QXTest;
namespace fs = std::filesystem;

// Builds three entries that are not regular files and one file over the limit, and expects
// OpenConfigDoc to refuse each with EFileRefused. A fifo would block on open and /dev/zero would
// read without end, so both must be refused before any read.
TEST(SettingsFile, RefusesWhatIsNotARegularFileOfSaneSize) {
    TTempDir Dir;
    ASSERT_EQ(::mkfifo((Dir / "fifo.cfg").c_str(), 0600), 0);
    // The link points at a character device, so the check must look at what the link resolves to;
    // the next test shows that a link to a regular file is accepted.
    fs::create_symlink("/dev/zero", Dir / "zero.cfg");
    fs::create_directory(Dir / "folder.cfg");
    { // sparse: the size is there, the disk blocks are not
        WriteFile(Dir / "huge.cfg", {});
        // resize_file extends the file without writing blocks, so the refusal has to come from the
        // reported size and not from reading the data.
        fs::resize_file(Dir / "huge.cfg", SettingsFileSizeLimit + 1);
    }
    const struct {
        const char* Name;
        const char* Says;
    } Cases[] = {
        {"fifo.cfg", "is not a regular file"},
        {"zero.cfg", "is not a regular file"},
        {"folder.cfg", "is not a regular file"},
        {"huge.cfg", "is larger than 64 MiB"},
    };
    for (const auto& C : Cases) {
        const std::string Name = Dir / C.Name;
        try {
            OpenConfigDoc(Name);
            ADD_FAILURE() << C.Name << " was read";
        } catch (const EFileRefused& E) {
            EXPECT_NE(std::string(E.what()).find(C.Says), std::string::npos) << E.what();
            // Name is the whole path joined from Dir, so the message must carry the full path and
            // not only the base name.
            EXPECT_NE(std::string(E.what()).find(Name), std::string::npos) << "names the file: " << E.what();
        }
    }
}

TEST(SettingsFile, ReadsRegularFilesUpToTheLimit) {
    TTempDir Dir;
    WriteFile(Dir / "a.cfg", {'<', 'C', '/', '>'});
    EXPECT_EQ(ReadSettingsFile(Dir / "a.cfg"), "<C/>");
    WriteFile(Dir / "empty.cfg", {});
    EXPECT_EQ(ReadSettingsFile(Dir / "empty.cfg"), "");
    WriteFile(Dir / "ten.txt", TBytes(10, 'x'));
    // The bound is inclusive: 10 bytes pass a limit of 10 and are refused under a limit of 9.
    EXPECT_EQ(ReadSettingsFile(Dir / "ten.txt", 10).size(), 10u);
    EXPECT_THROW(ReadSettingsFile(Dir / "ten.txt", 9), EFileRefused);
    fs::create_symlink(Dir / "a.cfg", Dir / "link.cfg");
    EXPECT_EQ(ReadSettingsFile(Dir / "link.cfg"), "<C/>") << "a link to a regular file is that file";
    // The EFileRefused handler comes first, so a refusal is reported as a failure before the
    // system_error handler could take it.
    try {
        ReadSettingsFile(Dir / "missing.cfg");
        ADD_FAILURE();
    } catch (const EFileRefused&) {
        ADD_FAILURE() << "a missing file is an ordinary file error";
    } catch (const std::system_error& E) {
        EXPECT_EQ(E.code().value(), ENOENT);
    }
}
