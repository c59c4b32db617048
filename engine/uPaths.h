#pragma once
// Where the program keeps its files on this platform.
#include <string>

// The full path of the running executable.
std::string ExecutableFileName();
// The configuration file: "quorix.cfg" beside the executables when that folder is writable
// (the portable layout), else $XDG_CONFIG_HOME/quorix/quorix.cfg.
std::string DefaultCfgFileName();
// A temporary file name unique to this process: <temp>/<executable name>.<pid>.tmp.
std::string ProcessTmpFileName();

// Whether two names lead to one file: the same device and inode when both exist (links and
// other spellings included), else the same canonical path.
bool SameFile(const std::string& A, const std::string& B);
