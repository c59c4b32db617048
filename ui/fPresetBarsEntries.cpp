// The preset bars' entries: selecting, saving, deleting, the clipboard, and the working state at exit.
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLocale>
#include <QToolButton>

#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"
#include "ui/fBaseFrame.h"
#include "ui/fPresetBars.h"
#include "ui/uDialogs.h"

// A modified preset is first stored as the unnamed working entry, so switching entries does not
// lose it. A nullptr sender means the window asked, so the preset is loaded by the path box's text
// and detached.
void TfrmPresetBars::cbbPresetNameSelect(QObject* Sender) {
    if (BarState(cbbPresetName) != 0) FList.SavePresetToXml({}, false, FPresetBar.XmlPath);
    LoadPreset(true, Sender == nullptr);
    ClearModified(cbbPresetName);
}

void TfrmPresetBars::cbbFilterNameSelect(QObject* Sender) {
    int Selected = SelectedIndex(cbbFilterName);
    bool Modified = BarState(cbbFilterName) != 0;
    // From a control, choosing the committed entry again while the bar is clean does nothing.
    if (Sender && Selected == Tag(cbbFilterName) && !Modified) return;
    TQXFilterList& Filters = FList.FilterList();
    // The changed list is stored as the unnamed working entry before the chosen one replaces it.
    if (Modified) Filters.SaveToXml({}, FFilterBar.XmlPath);
    Filters.LoadFromXml(StdStr(cbbFilterName->currentText()), FFilterBar.XmlPath);
    FHost.ReloadFilterTree();
    ClearModified(cbbFilterName);
    // Never 0: the loaded list is applied when the user next leaves the filter panel.
    FHost.SetFilterPending(Selected + 2);
}

// Returns false only when the user declines replacing a listed entry. Otherwise the name ends up
// listed and selected.
bool TfrmPresetBars::CommitName(TBar& B, const QString& Name) {
    int Listed = ListedIndex(B.Box, Name);
    if (Listed < 0) {
        AddSorted(B.Box, Name);
        return true;
    }
    if (!Ask(QXStrings::SPresetExists, B.Word, Name)) return false;
    // The entry keeps the name it is listed and stored under.
    B.Box->setCurrentIndex(Listed);
    return true;
}

// A path-linked preset is stored under the path's text and is flagged as a path; "+" stores it
// under the committed name and makes that the list's preset name.
void TfrmPresetBars::btnPresetAddClick(QObject* Sender) {
    bool IsPath = Sender == btnPresetPathAdd;
    QString Name, ShortName;
    if (IsPath) {
        Name = FHost.PathText();
        if (Name.isEmpty()) return; // an empty path would overwrite the working preset
        ShortName = PathShortName(Name);
    } else {
        if (cbbPresetName->currentText().isEmpty() || !CommitName(FPresetBar, cbbPresetName->currentText())) return;
        Name = ShortName = cbbPresetName->currentText();
        FList.SetPresetName(StdStr(Name));
    }
    ClearModified(cbbPresetName);
    // The preset refers to the filter list by its name: that list should be stored too.
    if (FHost.FilterButtonDown()) OfferFilterSave(ShortName);
    FList.SavePresetToXml(StdStr(Name), IsPath, FPresetBar.XmlPath);
}

// A clean bar with a name offers nothing, since its list is already stored. A modified named list
// is saved under its own name. An unsaved list is offered under the preset's short name, which
// goes through CommitName.
void TfrmPresetBars::OfferFilterSave(const QString& ShortName) {
    int State = BarState(cbbFilterName);
    QString Current = cbbFilterName->currentText();
    if (State == 1) {
        if (!Ask(QXStrings::SPresetChanged, QXStrings::SFilterWord, Current)) return;
        // Saved under its current name, without the replace question.
        btnFilterAdd->setEnabled(false);
        btnFilterAddClick();
    } else if (State == -1 || Current.isEmpty()) {
        if (!Ask(QXStrings::SPresetNotSaved, QXStrings::SFilterWord, ShortName)) return;
        int Listed = ListedIndex(cbbFilterName, ShortName);
        if (Listed >= 0) {
            cbbFilterName->setCurrentIndex(Listed);
        } else {
            SelectNone(cbbFilterName);
            cbbFilterName->setEditText(ShortName);
        }
        FList.FilterList().FPresetName = StdStr(ShortName);
        btnFilterAddClick();
    }
}

void TfrmPresetBars::btnFilterAddClick() {
    QString Name = cbbFilterName->currentText();
    // isEnabledTo ignores whether an ancestor outside this widget is disabled, so only the
    // button's own state decides.
    if (btnFilterAdd->isEnabledTo(this)) {
        if (!CommitName(FFilterBar, Name)) return;
        Name = cbbFilterName->currentText();
        FList.FilterList().FPresetName = StdStr(Name);
    }
    ClearModified(cbbFilterName);
    FList.FilterList().SaveToXml(StdStr(Name), FFilterBar.XmlPath);
}

void TfrmPresetBars::btnPresetDelClick() { DeleteEntry(FPresetBar); }
void TfrmPresetBars::btnFilterDelClick() { DeleteEntry(FFilterBar); }

// The bar's word is lowercased for the question. A name that is not listed is deleted from the
// file by its typed text, and the box stays as it is.
void TfrmPresetBars::DeleteEntry(TBar& B) {
    QString Text = B.Box->currentText();
    if (!Ask(QXStrings::SPresetDelete, QLocale().toLower(B.Word), Text)) return;
    int Index = SelectedIndex(B.Box);
    if (Index < 0) Index = ListedIndex(B.Box, Text);
    // The stored name may differ from the typed one in letter case.
    QString Stored = Index >= 0 ? B.Box->itemText(Index) : Text;
    IXmlDoc Doc = OpenConfigDoc(FList.CfgFileName());
    // The entry is matched by its Name attribute under XmlPath\ElementName, and the file is saved
    // at once.
    Doc->DeleteNode(std::string(B.XmlPath) + "\\" + B.ElementName, "Name", TQXVariant(StdStr(Stored)));
    Doc->Save();
    if (Index >= 0) {
        B.Box->removeItem(Index);
        // The name stays in the box, so that "+" can store it again.
        SelectNone(B.Box);
        B.Box->setEditText(Text);
    }
    SetTag(B.Box, -1);
    ClearModified(B.Box);
}

// Modified states are stored as unnamed working entries before loading. The preset is stored only
// when detaching, the filter in every case. Returns false with nothing else changed when nothing
// was loaded.
bool TfrmPresetBars::LoadPreset(bool FromXml, bool Detach) {
    if (Detach && BarState(cbbPresetName) != 0) {
        FList.SavePresetToXml({}, false, FPresetBar.XmlPath);
        ClearModified(cbbPresetName);
    }
    if (BarState(cbbFilterName) != 0) {
        FList.FilterList().SaveToXml({}, FFilterBar.XmlPath);
        ClearModified(cbbFilterName);
    }
    std::string Name;
    bool Loaded;
    if (FromXml) {
        Name = StdStr(Detach ? FHost.PathText() : cbbPresetName->currentText());
        Loaded = FList.LoadPresetFromXml(Name, Detach, FPresetBar.XmlPath);
    } else {
        Loaded = FList.LoadPresetFromText(StdStr(QGuiApplication::clipboard()->text()));
    }
    if (!Loaded) return false;
    if (Detach) {
        SelectNone(cbbPresetName);
        // -2 is no committed index, so the next Enter in the box loads again.
        SetTag(cbbPresetName, -2);
    }
    FHost.RepaintOptions();
    FHost.RefreshExportOptions();
    // The working preset carries no filter reference: the filter stays as it is.
    bool WorkingPreset = FromXml && !Detach && Name.empty();
    if (!WorkingPreset) {
        // With the filter on, the filter box shows the list the preset names, and the pending
        // re-apply is reset to 0. The "F" button follows the loaded state in either case.
        bool FilterOn = FList.FilterOn();
        if (FilterOn) {
            FHost.ReloadFilterTree();
            SelectListed(cbbFilterName, QXStr(FList.FilterList().FPresetName));
            if (Detach) SetTag(cbbFilterName, -2);
            else ClearModified(cbbFilterName);
            FHost.SetFilterPending(0);
        }
        FHost.SetFilterButtonDown(FilterOn);
        FHost.RepaintResult();
    }
    if (FCharMode) FHost.RefreshCharChecks();
    return true;
}

// A modified bar first empties its box and is then stored as the unnamed working entry. A clean
// preset bar stores only the option values, and a clean filter bar stores nothing.
void TfrmPresetBars::StoreOnExit() {
    if (BarState(cbbPresetName) != 0) {
        SelectNone(cbbPresetName);
        FList.SavePresetToXml({}, false, FPresetBar.XmlPath);
    } else {
        FList.SaveOptionsToXml(FPresetBar.XmlPath);
    }
    if (BarState(cbbFilterName) != 0) {
        SelectNone(cbbFilterName);
        FList.FilterList().SaveToXml({}, FFilterBar.XmlPath);
    }
}

void TfrmPresetBars::CopyPreset() {
    std::string Text = FList.GetPresetAsXml();
    // With the filter on, the filter list's XML follows the preset's XML after a newline.
    if (FList.FilterOn()) Text += "\n" + FList.FilterList().GetAsXml();
    QGuiApplication::clipboard()->setText(QXStr(Text));
}

void TfrmPresetBars::PastePreset() {
    if (LoadPreset(false, true)) SelectNone(cbbPresetName);
}

void TfrmPresetBars::CopyFilter() { QGuiApplication::clipboard()->setText(QXStr(FList.FilterList().GetAsXml())); }

void TfrmPresetBars::PasteFilter() {
    TQXFilterList& Filters = FList.FilterList();
    // Nothing changes when the clipboard holds no filter list.
    if (!Filters.LoadFromText(StdStr(QGuiApplication::clipboard()->text()))) return;
    if (BarState(cbbFilterName) != 0) {
        Filters.SaveToXml({}, FFilterBar.XmlPath);
        ClearModified(cbbFilterName);
    }
    SelectNone(cbbFilterName);
    // The pasted list belongs to no named entry; -2 makes the next Enter load again.
    SetTag(cbbFilterName, -2);
}
