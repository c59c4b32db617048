#pragma once
// Window controls as components the configuration stores by name: a QObject's objectName names
// its element, and the stored property names (Checked, Down, Text, Items, Tag, Hint, Height,
// Width, Left, Top, WindowState) map onto the matching Qt properties.
#include <memory>
#include <string>
#include <vector>

#include "config/uComponent.h"

class QObject;

class TQXQtComponent final : public IQXComponent {
public:
    explicit TQXQtComponent(QObject& Object) : FObject(Object) {}

    std::string Name() const override;
    // The named objects below this one; a frame or window below owns its own and is not entered.
    std::vector<IQXComponent*> Components() const override;
    bool GetProperty(const std::string& Name, TQXVariant& Value) const override;
    bool SetProperty(const std::string& Name, const std::string& Value) override;
    bool IsStringListProperty(const std::string& Name) const override;
    std::vector<std::string> GetStringList(const std::string& Name) const override;
    bool SetStringList(const std::string& Name, const std::vector<std::string>& Lines) override;

private:
    QObject& FObject;
    mutable std::vector<std::unique_ptr<TQXQtComponent>> FComponents;
};

// Stores property PropName of Component inside the element of Owner in the configuration file.
// Throws EXmlError or std::system_error when the file cannot be read or written.
void WriteComponentState(const std::string& CfgFileName, QObject& Owner, QObject& Component, const std::string& PropName);
// Applies what the configuration file holds for Owner's components. Throws as WriteComponentState.
void ReadComponentState(const std::string& CfgFileName, QObject& Owner);
