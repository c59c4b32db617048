/*
 * Adapts a QObject to the IQXComponent interface through which the XML configuration reads and
 * writes state. Components lists the named objects below the wrapped object, and GetProperty and
 * SetProperty map a fixed set of property names onto Qt calls chosen by the object's type.
 * WriteComponentState and ReadComponentState open the configuration document and hand it a wrapper
 * of the owner; the document then works through these methods. A wrapper refers to its object
 * without owning it, but it owns the child wrappers it last returned.
 */
#include "ui/uQtComponent.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <optional>

#include "config/uXml.h"
#include "ui/fBaseFrame.h"

namespace {

// Objects that own the components below them (their state is stored under their own name).
bool OwnsComponents(const QObject& Object) {
    auto* Widget = qobject_cast<const QWidget*>(&Object);
    // Frames and top-level windows stop the descent, so their named children are listed under them
    // rather than under an outer owner.
    return qobject_cast<const TQXBaseFrame*>(&Object) || (Widget && Widget->isWindow());
}

void CollectNamed(const QObject& Object, std::vector<QObject*>& Out) {
    for (QObject* Child : Object.children()) {
        // A named owner is listed itself, and only its inside is skipped. Unnamed objects are
        // never listed but are still searched, so named widgets inside an unnamed container count.
        if (!Child->objectName().isEmpty()) Out.push_back(Child);
        if (!OwnsComponents(*Child)) CollectNamed(*Child, Out);
    }
}

std::optional<bool> ParseBool(const std::string& Text) {
    // Both "-1" and "1" read as true; any other text fails, and the caller then sets nothing.
    if (Text == "True" || Text == "-1" || Text == "1") return true;
    if (Text == "False" || Text == "0") return false;
    return std::nullopt;
}

std::optional<int> ParseInt(const std::string& Text) {
    bool Ok = false;
    int Value = QString::fromStdString(Text).toInt(&Ok);
    return Ok ? std::optional<int>(Value) : std::nullopt;
}

} // namespace

std::string TQXQtComponent::Name() const { return FObject.objectName().toStdString(); }

std::vector<IQXComponent*> TQXQtComponent::Components() const {
    std::vector<QObject*> Named;
    CollectNamed(FObject, Named);
    // The wrappers from an earlier call are destroyed here, so pointers returned before stay
    // usable only until the next call or until this wrapper goes.
    FComponents.clear();
    std::vector<IQXComponent*> Out;
    for (QObject* Object : Named) {
        FComponents.push_back(std::make_unique<TQXQtComponent>(*Object));
        Out.push_back(FComponents.back().get());
    }
    return Out;
}

bool TQXQtComponent::GetProperty(const std::string& Name, TQXVariant& Value) const {
    auto* Widget = qobject_cast<QWidget*>(&FObject);
    if (Name == "Checked" || Name == "Down") {
        // The comma expression stores the value and then returns true. "Down" reads the same
        // checked state as "Checked".
        if (auto* Action = qobject_cast<QAction*>(&FObject)) return Value = Action->isChecked(), true;
        if (auto* Button = qobject_cast<QAbstractButton*>(&FObject)) return Value = Button->isChecked(), true;
        return false;
    }
    if (Name == "Text") {
        if (auto* Combo = qobject_cast<QComboBox*>(&FObject)) return Value = Combo->currentText().toStdString(), true;
        if (auto* Edit = qobject_cast<QLineEdit*>(&FObject)) return Value = Edit->text().toStdString(), true;
        if (auto* Button = qobject_cast<QAbstractButton*>(&FObject)) return Value = Button->text().toStdString(), true;
        if (auto* Action = qobject_cast<QAction*>(&FObject)) return Value = Action->text().toStdString(), true;
        return false;
    }
    // Any QObject has a Tag; when the property is unset, the value read is 0.
    if (Name == "Tag") return Value = FObject.property("Tag").toInt(), true;
    // All remaining names need a widget; for a plain QObject they are unknown.
    if (!Widget) return false;
    if (Name == "Hint") return Value = Widget->toolTip().toStdString(), true;
    if (Name == "Height") return Value = Widget->height(), true;
    if (Name == "Width") return Value = Widget->width(), true;
    if (Name == "Left") return Value = Widget->x(), true;
    if (Name == "Top") return Value = Widget->y(), true;
    if (Name == "WindowState") {
        Qt::WindowStates State = Widget->windowState();
        // When both maximized and minimized bits are set, maximized wins.
        Value = std::string(State & Qt::WindowMaximized   ? "wsMaximized"
                            : State & Qt::WindowMinimized ? "wsMinimized"
                                                          : "wsNormal");
        return true;
    }
    return false;
}

bool TQXQtComponent::SetProperty(const std::string& Name, const std::string& Value) {
    auto* Widget = qobject_cast<QWidget*>(&FObject);
    if (Name == "Checked" || Name == "Down") {
        std::optional<bool> On = ParseBool(Value);
        if (!On) return false;
        if (auto* Action = qobject_cast<QAction*>(&FObject)) return Action->setChecked(*On), true;
        if (auto* Button = qobject_cast<QAbstractButton*>(&FObject)) return Button->setChecked(*On), true;
        return false;
    }
    if (Name == "Text") {
        QString Text = QString::fromStdString(Value);
        if (auto* Combo = qobject_cast<QComboBox*>(&FObject)) return Combo->setCurrentText(Text), true;
        if (auto* Edit = qobject_cast<QLineEdit*>(&FObject)) return Edit->setText(Text), true;
        return false; // captions come from the code, not from the configuration
    }
    if (Name == "Tag") {
        std::optional<int> Tag = ParseInt(Value);
        // Because && short-circuits, setProperty runs only when the text parsed; the comma then
        // makes the result true.
        return Tag && (FObject.setProperty("Tag", *Tag), true);
    }
    if (!Widget) return false;
    if (Name == "Hint") return Widget->setToolTip(QString::fromStdString(Value)), true;
    if (Name == "WindowState") {
        // Only the maximized and minimized bits are replaced, and other state bits are kept.
        // "wsNormal" simply clears both, and any other text leaves the state unchanged and fails.
        Qt::WindowStates State = Widget->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
        if (Value == "wsMaximized") State |= Qt::WindowMaximized;
        else if (Value == "wsMinimized") State |= Qt::WindowMinimized;
        else if (Value != "wsNormal") return false;
        Widget->setWindowState(State);
        return true;
    }
    // Every remaining name needs a number. Non-numeric text fails before the name is looked at,
    // and a number for an unknown name reaches the final false.
    std::optional<int> Number = ParseInt(Value);
    if (!Number) return false;
    // Each resize or move keeps the dimension or coordinate that was not named.
    if (Name == "Height") return Widget->resize(Widget->width(), *Number), true;
    if (Name == "Width") return Widget->resize(*Number, Widget->height()), true;
    if (Name == "Left") return Widget->move(*Number, Widget->y()), true;
    if (Name == "Top") return Widget->move(Widget->x(), *Number), true;
    return false;
}

bool TQXQtComponent::IsStringListProperty(const std::string& Name) const {
    return Name == "Items" && qobject_cast<QComboBox*>(&FObject);
}

std::vector<std::string> TQXQtComponent::GetStringList(const std::string& Name) const {
    std::vector<std::string> Lines;
    if (auto* Combo = qobject_cast<QComboBox*>(&FObject); Combo && Name == "Items")
        for (int i = 0; i < Combo->count(); ++i) Lines.push_back(Combo->itemText(i).toStdString());
    return Lines;
}

bool TQXQtComponent::SetStringList(const std::string& Name, const std::vector<std::string>& Lines) {
    auto* Combo = qobject_cast<QComboBox*>(&FObject);
    if (!Combo || Name != "Items") return false;
    // clear() would drop the shown text, so it is saved here and restored after the items are
    // refilled.
    QString Text = Combo->currentText();
    Combo->clear();
    for (const std::string& Line : Lines) Combo->addItem(QString::fromStdString(Line));
    Combo->setCurrentText(Text);
    return true;
}

// Opens the document and saves it again for this one component. PropName selects which of
// Component's properties is written, under Owner.
void WriteComponentState(const std::string& CfgFileName, QObject& Owner, QObject& Component, const std::string& PropName) {
    IXmlDoc Doc = OpenConfigDoc(CfgFileName);
    // The wrappers live on the stack and exist only for this call.
    TQXQtComponent OwnerComponent(Owner), Stored(Component);
    Doc->WriteComponent(&OwnerComponent, Stored, PropName);
    Doc->Save();
}

void ReadComponentState(const std::string& CfgFileName, QObject& Owner) {
    IXmlDoc Doc = OpenConfigDoc(CfgFileName);
    TQXQtComponent OwnerComponent(Owner);
    Doc->ReadComponents(&OwnerComponent);
}
