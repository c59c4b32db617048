#include "engine/uPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

std::string ExecutableFileName() {
    std::error_code Error;
    fs::path Exe = fs::read_symlink("/proc/self/exe", Error);
    return Error ? std::string("quorix") : Exe.string();
}

std::string DefaultCfgFileName() { return DefaultCfgFileName(fs::path(ExecutableFileName()).parent_path().string()); }

std::string DefaultCfgFileName(const std::string& ProgramFolder) {
    // The desktop program and quorix-cli live in one folder and share one configuration.
    const fs::path Folder = ProgramFolder;
    if (!Folder.empty() && ::access(Folder.c_str(), W_OK) == 0) return (Folder / "quorix.cfg").string();
    const char* Xdg = std::getenv("XDG_CONFIG_HOME");
    const char* Home = std::getenv("HOME");
    fs::path Base = Xdg && *Xdg ? fs::path(Xdg) : fs::path(Home && *Home ? Home : "/tmp") / ".config";
    // Saves write beside the file, so its folder has to exist; when it cannot be made, the settings
    // are simply not saved.
    std::error_code Error;
    fs::create_directories(Base / "quorix", Error);
    return (Base / "quorix" / "quorix.cfg").string();
}

std::string ProcessTmpFileName() {
    std::error_code Error;
    fs::path Temp = fs::temp_directory_path(Error);
    if (Error) Temp = "/tmp";
    std::string Name = fs::path(ExecutableFileName()).filename().string();
    return (Temp / (Name + "." + std::to_string(::getpid()) + ".tmp")).string();
}
