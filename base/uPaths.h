#pragma once
// Where the program keeps its files on this platform.
#include <string>

// The full path of the running executable.
std::string ExecutableFileName();
// The configuration file: "quorix.cfg" beside the executables when that folder is writable
// (the portable layout), else $XDG_CONFIG_HOME/quorix/quorix.cfg.
std::string DefaultCfgFileName();
// The same for a program in ProgramFolder; the folder of the fallback is created (with parents).
std::string DefaultCfgFileName(const std::string& ProgramFolder);
// Creates an empty temporary file for this process, <temp>/<executable name>.<pid>.<random>.tmp,
// exclusively and readable only by its owner, and returns its name. When the temporary folder
// refuses it, the name is still returned (no file made): whoever opens it later reports the error.
std::string CreateProcessTmpFile();
// Creates a new file Prefix + <random> + Suffix exclusively (never an existing file, pipe or link)
// with Mode (less the umask), opened for writing; returns the handle and sets Name. Throws
// std::system_error naming the file.
int CreateUniqueFile(const std::string& Prefix, const std::string& Suffix, unsigned Mode, std::string& Name);

// Whether two names lead to one file: the same device and inode when both exist (links and
// other spellings included), else the same canonical path.
bool SameFile(const std::string& A, const std::string& B);
