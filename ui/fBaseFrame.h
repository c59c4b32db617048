#pragma once
// Base of the frames that show or edit the engine's data: binds a frame to one TQXList, handed in
// by the window (not owned) or created by the frame itself for use on its own.
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

class QAction;
class QMenu;
class TQXList;

class TQXBaseFrame : public QWidget {
    Q_OBJECT
public:
    // ADataList null: the frame creates, loads and owns a list of its own.
    explicit TQXBaseFrame(QWidget* AOwner = nullptr, TQXList* ADataList = nullptr);
    ~TQXBaseFrame() override;

    TQXList& DataList() const { return *FDataList; }
    bool OwnsData() const { return FOwnedList != nullptr; }

    // Shows an error of the configuration document as "Xml: <text>" in an error box.
    void ShowXmlError(const std::exception& Error);
    // Read: applies what the configuration file holds for the frame's components; otherwise stores
    // PropName of Component there. Errors of the file show as boxes.
    void ComponentOption(bool Read, QObject& Component, const std::string& PropName);

protected:
    // A menu item owned by the frame, not the menu (a menu is a window of its own, whose items the
    // stored state would not reach), named for that state.
    QAction* AddMenuItem(QMenu& Menu, const char* Name, const QString& Caption);

    TQXList* FDataList;

private:
    std::unique_ptr<TQXList> FOwnedList;
};

// UTF-8 of the engine to and from the window's strings.
inline QString QXStr(const std::string& Text) { return QString::fromStdString(Text); }
inline std::string StdStr(const QString& Text) { return Text.toStdString(); }
