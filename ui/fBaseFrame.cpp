/*
 * Binds a frame to a TQXList: either one handed in, or one the frame creates, loads and owns.
 * Configuration errors are reported in boxes, and component state is read from or written to the
 * list's configuration file.
 */
#include "ui/fBaseFrame.h"

#include <QAction>
#include <QMenu>
#include <QPalette>
#include <system_error>

#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "ui/uDialogs.h"
#include "ui/uQtComponent.h"

TQXBaseFrame::TQXBaseFrame(QWidget* AOwner, TQXList* ADataList) : QWidget(AOwner), FDataList(ADataList) {
    resize(451, 305);
    // A list that is handed in is neither loaded nor given a default colour here.
    if (FDataList) return;
    FOwnedList = std::make_unique<TQXList>();
    FDataList = FOwnedList.get();
    try {
        FDataList->LoadData();
    } catch (const EXmlError& E) {
        // After a load error the frame keeps the list and goes on.
        ShowXmlError(E);
    }
    QColor Window = palette().color(QPalette::Base);
    // The base colour is packed as 0xBBGGRR, so pure red (255, 0, 0) becomes 0x0000FF.
    FDataList->CharList().SetDefaultColor(Window.red() | Window.green() << 8 | Window.blue() << 16);
}

TQXBaseFrame::~TQXBaseFrame() = default;

void TQXBaseFrame::ShowXmlError(const std::exception& Error) { ::ShowXmlError(this, Error); }

void TQXBaseFrame::ComponentOption(bool Read, QObject& Component, const std::string& PropName) {
    try {
        // Reading ignores Component and PropName and applies the stored state to the whole frame.
        if (Read)
            ReadComponentState(DataList().CfgFileName(), *this);
        else
            WriteComponentState(DataList().CfgFileName(), *this, Component, PropName);
    } catch (const EXmlError& E) {
        ShowXmlError(E);
    } catch (const std::system_error& E) {
        ShowXmlError(E);
    }
}

QAction* TQXBaseFrame::AddMenuItem(QMenu& Menu, const char* Name, const QString& Caption) {
    auto* Item = new QAction(Caption, this);
    Item->setObjectName(Name);
    Menu.addAction(Item);
    return Item;
}
