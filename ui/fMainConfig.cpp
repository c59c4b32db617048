// The window's stored state and the side panels' widths.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QSplitter>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <system_error>

#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "ui/fFilter.h"
#include "ui/fMain.h"
#include "ui/fResult.h"
#include "ui/uDialogs.h"
#include "ui/uQtComponent.h"

namespace {

// The application as the configuration sees it: a component without name owning the window.
class TQXApplicationComponent final : public IQXComponent {
public:
    // The wrapped window is the application's only child, so the configuration reaches every
    // stored widget by walking down from the window.
    explicit TQXApplicationComponent(QObject& Form) : FForm(Form) {}
    std::string Name() const override { return {}; }
    // Hands out the address of the member, which is why FForm is declared mutable in a const
    // method.
    std::vector<IQXComponent*> Components() const override { return {&FForm}; }
    // The application has no properties of its own: every read and write on it is refused, so
    // stored values only land on the window and its children.
    bool GetProperty(const std::string&, TQXVariant&) const override { return false; }
    bool SetProperty(const std::string&, const std::string&) override { return false; }

private:
    mutable TQXQtComponent FForm;
};

// Rounds to the nearest integer, halves to even.
int RoundEven(double Value) { return int(std::nearbyint(Value)); }

} // namespace

// With Read false this only writes. Otherwise it reads, and a failed read is shown but not fatal:
// the steps below still run, so the panels and buttons come up from whatever state the widgets
// hold.
void TfrmMain::ReadWriteConfig(bool Read) {
    if (!Read) return WriteConfig();
    try {
        IXmlDoc Doc = OpenConfigDoc(FList->CfgFileName());
        TQXApplicationComponent Application(*this);
        Doc->ReadComponents(nullptr, {}, &Application);
    } catch (const std::exception& E) {
        ShowXmlError(this, E);
    }
    // These run after the components are read, whether or not the read succeeded.
    frmResult->Option(true);
    frmFilter->Option(true);
    // The named entries of the last run, or its working state (an empty name).
    PresetAction([this] {
        pnlPresets->FillLists(FList->CfgFileName());
        if (!pnlPresets->cbbPresetName->currentText().isEmpty()) FList->LoadPresetFromXml("", false, "Config\\Presets");
        pnlPresets->cbbPresetNameSelect(pnlPresets->cbbPresetName);
        // When the list's filter is already on, the filter name box is left as it was read.
        if (!FList->FilterOn()) pnlPresets->cbbFilterNameSelect(pnlPresets->cbbFilterName);
    });
    // The side panels follow the stored Down states of their buttons, which the read above has
    // just set.
    grpOptions->setVisible(btnOptions->isChecked());
    pnlPresets->setVisible(btnPresets->isChecked());
    pnlFilter->setVisible(btnFilter->isChecked());
    pnlPresets->grpFilterPreset->setVisible(btnFilter->isChecked());
    // The options read may have turned printable-only characters on, which must disable "C".
    UpdateCharsButton();
    RefreshExportOptions(QXNoOption);
    // Runs last, once visibility is settled, because a hidden panel gets no width.
    FormResize();
}

// In the order the state is applied when read back: the size before the maximised state.
void TfrmMain::WriteConfig() {
    try {
        IXmlDoc Doc = OpenConfigDoc(FList->CfgFileName());
        TQXQtComponent Form(*this);
        // While maximised, the size entries in the document are left untouched, so the normal size
        // written by an earlier run is kept.
        if (!isMaximized())
            for (const char* Property : {"Height", "Width", "Left", "Top"}) Doc->WriteComponent(Form, Property);
        // The entry is removed and then written again, which is what the order stated above relies
        // on.
        Doc->DeleteComponent(Form, "WindowState");
        Doc->WriteComponent(Form, "WindowState");
        Doc->WriteComponent(Form, "Tag");
        // Pairs of a child's object name and a property. The splitter handles' Tag is the panel
        // width in percent, and Down is a button's checked state.
        const std::pair<const char*, const char*> Stored[] = {
            {"cbbPath", "Text"},          {"cbbPath", "Items"},           {"splOptions", "Tag"},
            {"cbbPresetName", "Text"},    {"btnPresetPathAdd", "Tag"},    {"btnOptions", "Down"},
            {"btnPresets", "Down"},       {"btnFilter", "Down"},          {"cbbFilterName", "Text"},
            {"splFilter", "Tag"},         {"nExportAfterOpening", "Checked"}};
        // Lookup is by object name, so a widget renamed in CreateLayout silently drops out of the
        // configuration.
        for (auto [Name, Property] : Stored)
            if (QObject* Object = findChild<QObject*>(Name)) {
                TQXQtComponent Component(*Object);
                Doc->WriteComponent(Component, Property);
            }
        // Saved only after every write succeeded. An exception in any write skips the save and is
        // shown instead.
        Doc->Save();
    } catch (const std::exception& E) {
        ShowXmlError(this, E);
    }
}

// Each side panel gets its stored percent of the splitter width and the result panel takes the
// rest.
void TfrmMain::FormResize() {
    const int Width = splMain->width();
    // Before the window is laid out the width is zero, and every panel would get nothing.
    if (Width <= 0) return;
    auto PanelWidth = [Width](QWidget* Panel, QSplitterHandle* Handle) {
        // isVisibleTo the parent counts a panel that is hidden only because the window is not
        // shown yet. Example: width 1002 and Tag 25 give 250.5, which rounds to 250.
        return Panel->isVisibleTo(Panel->parentWidget()) ? RoundEven(Width * Handle->property("Tag").toInt() / 100.0) : 0;
    };
    int Options = PanelWidth(grpOptions, splOptions);
    int Filter = PanelWidth(pnlFilter, splFilter);
    // One handle width is taken off per shown side panel. Example: width 1000, options 200, filter
    // hidden and handle width 5 leave 795 for the result panel.
    int Handles = (Options > 0) + (Filter > 0);
    // Clamped at zero so that a very narrow window never asks for a negative size.
    splMain->setSizes({Options, std::max(Width - Options - Filter - Handles * splMain->handleWidth(), 0), Filter});
    // The filter preset group lines up with the filter panel but never shrinks below its own
    // minimum.
    pnlPresets->grpFilterPreset->setFixedWidth(std::max(Filter, pnlPresets->grpFilterPreset->minimumSizeHint().width()));
}

// A drag beyond a panel's bounds is refused: the panel goes back to the bound, which is stored.
void TfrmMain::splMainMoved() {
    const int Width = splMain->width();
    if (Width <= 0) return;
    bool Refused = false;
    // Hidden panels are skipped and keep their stored percent.
    for (auto [Panel, Handle] : {std::pair<QWidget*, QSplitterHandle*>(grpOptions, splOptions), {pnlFilter, splFilter}}) {
        if (!Panel->isVisibleTo(Panel->parentWidget())) continue;
        // Example: width 1000 and the options panel dragged to 340 give 34%. With a bound of 30,
        // Tag becomes 30, the drag is refused, and FormResize puts the panel back at 300.
        int Percent = RoundEven(Panel->width() * 100.0 / Width);
        int Min = Handle->property("MinSize").toInt(), Max = Handle->property("HelpContext").toInt();
        Handle->setProperty("Tag", std::clamp(Percent, Min, Max));
        Refused |= Percent < Min || Percent > Max;
    }
    if (Refused) FormResize();
    else pnlPresets->grpFilterPreset->setFixedWidth(std::max(pnlFilter->width(), pnlPresets->grpFilterPreset->minimumSizeHint().width()));
}
