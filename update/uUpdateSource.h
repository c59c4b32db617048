#pragma once
// Where the update check looks: settings of the configuration file, empty unless the user or the
// packager fills them in. There is no built-in publisher.
#include <string>

#include "update/uUpdater.h"

// The element of the configuration that holds the settings, as attributes "BaseUrl" (the service's
// base address, "https://host"), "ParentDirKey", "DownloadPath" and "DownloadLink".
inline constexpr const char* UpdateSourcePath = "Config\\Update";

struct TUpdateSource {
    std::string BaseUrl;
    TYadData YadData;

    // Whether there is anything to ask: a base address and a key or a link.
    bool Configured() const {
        return !BaseUrl.empty() && (!YadData.ParentDirKey.empty() || !YadData.DownloadLink.empty());
    }
};

// Reads the settings from the configuration file CfgFileName (missing ones stay empty; the link goes
// through TYadData::Create). Throws as OpenConfigDoc when the file cannot be read or parsed.
TUpdateSource ReadUpdateSource(const std::string& CfgFileName);
