#pragma once
// The view of window controls that the configuration document stores and restores: named
// components owning other components, with properties read and written as text. The Qt layer
// implements it; the engine never sees a widget.
#include <string>
#include <vector>

#include "base/uVariant.h"

// An object whose properties can be stored: a component, or an object held by an object property
// (such as a font). Property names are single names; paths through objects are walked by the caller.
// Implementations may throw from any method: the configuration layer swallows such errors.
class IQXPersistent {
public:
    virtual ~IQXPersistent() = default;

    // Reads the simple property Name: Booleans as bool, integers as int, enumerations by their
    // identifier and strings as strings; false when there is no such readable property.
    virtual bool GetProperty(const std::string& Name, TQXVariant& Value) const = 0;
    // Sets the simple property Name from its text form (identifiers for enumerations and Booleans);
    // false when there is no such property or the text does not convert.
    virtual bool SetProperty(const std::string& Name, const std::string& Value) = 0;
    // The object held by the object property Name in Object (nullptr when the property is empty);
    // false when there is no such object property.
    virtual bool GetObjectProperty(const std::string& Name, IQXPersistent*& Object) const {
        (void)Name;
        Object = nullptr;
        return false;
    }

    // Whether Name is a property whose declared class is exactly the string list (stored as an
    // element of "string" children, not as an attribute).
    virtual bool IsStringListProperty(const std::string& Name) const {
        (void)Name;
        return false;
    }
    // The lines of the string-list property Name.
    virtual std::vector<std::string> GetStringList(const std::string& Name) const {
        (void)Name;
        return {};
    }
    // Replaces the lines of the string-list property Name; false when there is none.
    virtual bool SetStringList(const std::string& Name, const std::vector<std::string>& Lines) {
        (void)Name;
        (void)Lines;
        return false;
    }

    // Whether this object is itself a string list; then its "Text" is stored as delimited text.
    virtual bool IsStringList() const { return false; }
    // The lines of this string list.
    virtual std::vector<std::string> Lines() const { return {}; }
    // Replaces the lines of this string list.
    virtual void SetLines(const std::vector<std::string>& Lines) { (void)Lines; }
};

// A named component; it owns the components it lists. The application object is a component
// without name whose components are the top-level forms.
class IQXComponent : public IQXPersistent {
public:
    // The component's name, which names its element in the configuration.
    virtual std::string Name() const = 0;
    // The components this one owns, in creation order.
    virtual std::vector<IQXComponent*> Components() const = 0;
};

// The component called Name: Owner's own component of that name, else the first hit of the same
// search in each owned component in order, depth first; nullptr when none (or Owner is nullptr).
// Names compare exactly, as Qt compares object names.
inline IQXComponent* FindComponentByName(const std::string& Name, const IQXComponent* Owner) {
    if (!Owner || Name.empty()) return nullptr;
    std::vector<IQXComponent*> Owned = Owner->Components();
    for (IQXComponent* C : Owned)
        if (C && C->Name() == Name) return C;
    for (IQXComponent* C : Owned)
        if (IQXComponent* Found = FindComponentByName(Name, C)) return Found;
    return nullptr;
}
