// The window as the preset bars' host.
#include <QComboBox>
#include <QToolButton>
#include <system_error>

#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "ui/fFilter.h"
#include "ui/fMain.h"
#include "ui/fOptions.h"
#include "ui/fResult.h"
#include "ui/uDialogs.h"
#include "ui/uVirtualTreeView.h"

QString TfrmMain::PathText() const { return cbbPath->currentText(); }

bool TfrmMain::FilterButtonDown() const { return btnFilter->isChecked(); }

// setChecked emits no clicked signal, so the click handler is called directly to apply the new
// state.
void TfrmMain::SetFilterButtonDown(bool Down) {
    btnFilter->setChecked(Down);
    btnFilterClick();
}

void TfrmMain::ReloadFilterTree() { frmFilter->vstFilterReload(); }

void TfrmMain::RepaintOptions() { frmOptions->Repaint(); }

void TfrmMain::RepaintResult() { frmResult->vstResult->viewport()->update(); }

// Stored on the filter panel, where CreateLayout starts it at 0.
void TfrmMain::SetFilterPending(int Tag) { pnlFilter->setProperty("Tag", Tag); }

// Errors of the configuration file read "Xml: ..."; others are errors of their own.
void TfrmMain::PresetAction(const std::function<void()>& Action) {
    // Handlers run from the most specific type. XML and system errors both show as configuration
    // errors; any other exception is reported as an error, not a warning.
    try {
        Action();
    } catch (const EXmlError& E) {
        ShowXmlError(this, E);
    } catch (const std::system_error& E) {
        ShowXmlError(this, E);
    } catch (const std::exception& E) {
        ReportError(QXStr(E.what()), true);
    }
}
