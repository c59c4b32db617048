/*
 * Reads the update settings out of the configuration file: the four attributes of the element at
 * UpdateSourcePath become the base address and the archive's key, path and link.
 */
#include "update/uUpdateSource.h"

#include "config/uXml.h"

TUpdateSource ReadUpdateSource(const std::string& CfgFileName) {
    const IXmlDoc Doc = OpenConfigDoc(CfgFileName);
    const pugi::xml_node Node = FindPath(Doc->Document(), UpdateSourcePath);
    TUpdateSource Source;
    Source.BaseUrl = Node.attribute("BaseUrl").value();
    Source.YadData = TYadData::Create(Node.attribute("ParentDirKey").value(), Node.attribute("DownloadPath").value(),
                                      Node.attribute("DownloadLink").value());
    return Source;
}
