/*
 * Finds the configuration and temporary file names from the running executable's path and the
 * environment, and tests whether two names lead to one file.
 */
#include "engine/uPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string ExecutableFileName() {
    std::error_code Error;
    fs::path Exe = fs::read_symlink("/proc/self/exe", Error);
    // When /proc/self/exe cannot be read, the bare name gives an empty parent folder, so the
    // configuration falls back to the environment.
    return Error ? std::string("quorix") : Exe.string();
}

std::string DefaultCfgFileName() {
    // The desktop program and quorix-cli live in one folder and share one configuration.
    fs::path Folder = fs::path(ExecutableFileName()).parent_path();
    if (!Folder.empty() && ::access(Folder.c_str(), W_OK) == 0) return (Folder / "quorix.cfg").string();
    const char* Xdg = std::getenv("XDG_CONFIG_HOME");
    const char* Home = std::getenv("HOME");
    // XDG_CONFIG_HOME when set and non-empty, else $HOME/.config, else /tmp/.config.
    fs::path Base = Xdg && *Xdg ? fs::path(Xdg) : fs::path(Home && *Home ? Home : "/tmp") / ".config";
    return (Base / "quorix" / "quorix.cfg").string();
}

std::string ProcessTmpFileName() {
    std::error_code Error;
    fs::path Temp = fs::temp_directory_path(Error);
    if (Error) Temp = "/tmp";
    std::string Name = fs::path(ExecutableFileName()).filename().string();
    // For example, executable quorix with pid 4242 gives <temp>/quorix.4242.tmp.
    return (Temp / (Name + "." + std::to_string(::getpid()) + ".tmp")).string();
}

bool SameFile(const std::string& A, const std::string& B) {
    struct stat InfoA, InfoB;
    bool HasA = ::stat(A.c_str(), &InfoA) == 0, HasB = ::stat(B.c_str(), &InfoB) == 0;
    if (HasA && HasB) return InfoA.st_dev == InfoB.st_dev && InfoA.st_ino == InfoB.st_ino;
    // One name existing and the other not means two different files.
    if (HasA != HasB) return false;
    // When neither exists, the canonical paths are compared, and an error on either gives false.
    std::error_code ErrorA, ErrorB;
    fs::path PathA = fs::weakly_canonical(fs::absolute(A), ErrorA);
    fs::path PathB = fs::weakly_canonical(fs::absolute(B), ErrorB);
    return !ErrorA && !ErrorB && PathA == PathB;
}
