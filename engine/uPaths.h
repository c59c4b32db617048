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
// A temporary file name unique to this process: <temp>/<executable name>.<pid>.tmp.
std::string ProcessTmpFileName();
