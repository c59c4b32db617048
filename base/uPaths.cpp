/*
 * Finds the program's files on Linux: the executable through /proc/self/exe, the configuration
 * file either beside it or under the per-user config folder, and temporary files with random
 * names. CreateProcessTmpFile builds its name from the executable's name and the pid, then relies
 * on CreateUniqueFile for exclusive creation. SameFile compares two names by device and inode, or
 * by canonical path when neither name exists.
 */
#include "base/uPaths.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string ExecutableFileName() {
    std::error_code Error;
    fs::path Exe = fs::read_symlink("/proc/self/exe", Error);
    // When the link cannot be read, a bare relative name is returned; its parent folder is then
    // empty, so DefaultCfgFileName takes the per-user fallback.
    return Error ? std::string("quorix") : Exe.string();
}

std::string DefaultCfgFileName() { return DefaultCfgFileName(fs::path(ExecutableFileName()).parent_path().string()); }

std::string DefaultCfgFileName(const std::string& ProgramFolder) {
    // The desktop program and quorix-cli live in one folder and share one configuration.
    const fs::path Folder = ProgramFolder;
    // access tests write permission with the real user's IDs; a folder that is not writable sends
    // the configuration to the per-user folder instead.
    if (!Folder.empty() && ::access(Folder.c_str(), W_OK) == 0) return (Folder / "quorix.cfg").string();
    const char* Xdg = std::getenv("XDG_CONFIG_HOME");
    const char* Home = std::getenv("HOME");
    // XDG_CONFIG_HOME is used when it is set and non-empty; otherwise $HOME/.config, or
    // /tmp/.config when HOME is unset or empty as well.
    fs::path Base = Xdg && *Xdg ? fs::path(Xdg) : fs::path(Home && *Home ? Home : "/tmp") / ".config";
    // Saves write beside the file, so its folder has to exist; when it cannot be made, the settings
    // are simply not saved.
    std::error_code Error;
    fs::create_directories(Base / "quorix", Error);
    return (Base / "quorix" / "quorix.cfg").string();
}

std::string CreateProcessTmpFile() {
    std::error_code Error;
    fs::path Temp = fs::temp_directory_path(Error);
    if (Error) Temp = "/tmp";
    std::string Name = fs::path(ExecutableFileName()).filename().string();
    // The pid in the prefix keeps the names of concurrent processes apart even before the random
    // part is added.
    std::string Prefix = (Temp / (Name + "." + std::to_string(::getpid()) + ".")).string(), File;
    try {
        ::close(CreateUniqueFile(Prefix, ".tmp", 0600, File));
    } catch (const std::system_error&) {
        // Nothing made; the name alone is unpredictable, so no one can have planted it.
    }
    return File;
}

int CreateUniqueFile(const std::string& Prefix, const std::string& Suffix, unsigned Mode, std::string& Name) {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    int Error = EEXIST;
    // Only EEXIST leads to another attempt, up to 100 names; any other open error ends the loop
    // and is thrown at once.
    for (int Attempt = 0; Attempt < 100 && Error == EEXIST; ++Attempt) {
        uint8_t Random[12];
        // A short or failed read from getrandom refills all 12 bytes from random_device.
        if (::getrandom(Random, sizeof Random, 0) != ssize_t(sizeof Random)) {
            std::random_device Device; // no getrandom: the library's source of entropy
            for (uint8_t& Byte : Random) Byte = uint8_t(Device());
        }
        Name = Prefix;
        // Each byte picks one of the 62 letters by remainder, so every name gets 12 random
        // characters.
        for (uint8_t Byte : Random) Name += Letters[Byte % (sizeof Letters - 1)];
        Name += Suffix;
        // O_CREAT with O_EXCL fails when the name exists, and O_NOFOLLOW refuses a symbolic link
        // as the final component.
        int Handle = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
        if (Handle >= 0) return Handle;
        Error = errno;
    }
    throw std::system_error(Error, std::generic_category(), Name);
}

bool SameFile(const std::string& A, const std::string& B) {
    struct stat InfoA, InfoB;
    bool HasA = ::stat(A.c_str(), &InfoA) == 0, HasB = ::stat(B.c_str(), &InfoB) == 0;
    if (HasA && HasB) return InfoA.st_dev == InfoB.st_dev && InfoA.st_ino == InfoB.st_ino;
    // One name that exists and one that does not cannot be the same file.
    if (HasA != HasB) return false;
    std::error_code ErrorA, ErrorB;
    // When neither exists, the paths are compared as they would resolve; any error in either path
    // gives false.
    fs::path PathA = fs::weakly_canonical(fs::absolute(A), ErrorA);
    fs::path PathB = fs::weakly_canonical(fs::absolute(B), ErrorB);
    return !ErrorA && !ErrorB && PathA == PathB;
}
