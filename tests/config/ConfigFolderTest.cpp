// The configuration's folder: made when the default one is missing; when it cannot be written,
// the engine still starts from the shipped data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "TestUtil.h"
#include "base/uPaths.h"
#include "charset/uUcdCache.h"
#include "config/uXml.h"

using namespace QXTest;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts the old value back.
class TEnvVar {
public:
    TEnvVar(const char* Name, const std::string& Value) : FName(Name) {
        if (const char* Old = std::getenv(Name)) FOld = Old;
        ::setenv(Name, Value.c_str(), 1);
    }
    ~TEnvVar() {
        if (FOld) ::setenv(FName, FOld->c_str(), 1);
        else ::unsetenv(FName);
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

} // namespace

TEST(ConfigFolder, UnwritableFolderStartsFromTheShippedDataWithoutCaches) {
    if (UcdDataDir().empty()) GTEST_SKIP() << "no shipped Unicode data";
    TTempDir Dir;
    WriteFile(Dir / "file", {'x'});
    // Below a regular file nothing can be made, for root as for anyone.
    const std::string Cfg = Dir / "file/quorix.cfg";
    EXPECT_FALSE(SettingsFolderWritable(Cfg));
    EXPECT_TRUE(SettingsFolderWritable(Dir / "quorix.cfg"));

    TQXCharList Chars;
    ASSERT_NO_THROW(LoadUcdData(Chars, Cfg, UcdDataDir()));
    EXPECT_GT(Chars.Blocks().size(), 100u);
    EXPECT_GT(Chars.Categories().size(), 20u);
    EXPECT_TRUE(fs::is_regular_file(Dir / "file")) << "left as it was";

    TQXList List(Cfg);
    EXPECT_NO_THROW(List.LoadData());
    EXPECT_GT(List.CharList().Blocks().size(), 100u);
}

TEST(ConfigFolder, FallbackFolderIsCreated) {
    TTempDir Dir;
    TEnvVar Xdg("XDG_CONFIG_HOME", Dir / "deep/config");
    // A program folder that cannot be written (here: one that does not exist) sends the
    // configuration to the user's configuration folder.
    const std::string Cfg = DefaultCfgFileName(Dir / "missing/bin");
    EXPECT_EQ(Cfg, Dir / "deep/config/quorix/quorix.cfg");
    EXPECT_TRUE(fs::is_directory(Dir / "deep/config/quorix"));
    EXPECT_TRUE(SettingsFolderWritable(Cfg));
    EXPECT_EQ(DefaultCfgFileName(Dir.Path().string()), Dir / "quorix.cfg") << "a writable program folder holds it";
}
