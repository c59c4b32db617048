#pragma once
// The two preset bars at the bottom of the window: named option presets (with character ranges and
// a filter reference) and named filter lists. The engine always works on a working state; a bar
// shows which named entry that state came from and whether it changed since (" (Mod)"). Leaving a
// changed state stores it as the unnamed working entry before another entry is loaded.
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

class QComboBox;
class QGroupBox;
class QToolButton;
class TQXList;

// What the bars need of the window.
class IQXPresetHost {
public:
    virtual ~IQXPresetHost() = default;
    virtual QString PathText() const = 0;            // the path box's text
    virtual bool FilterButtonDown() const = 0;        // "F"
    virtual void SetFilterButtonDown(bool Down) = 0;  // sets "F" and runs its click handler
    virtual void ReloadFilterTree() = 0;
    virtual void RepaintOptions() = 0;
    virtual void RepaintResult() = 0;
    virtual void RefreshExportOptions() = 0;          // every CSV export item of the Export menu
    virtual void SetFilterPending(int Tag) = 0;       // nonzero: re-apply the filter on leaving its panel
    virtual void RefreshCharChecks() = 0;             // character-set mode only
    // The filter bar lost the focus: the window re-applies a pending filter as on leaving its panel.
    virtual void pnlFilterExit() {}
};

class TfrmPresetBars : public QWidget {
    Q_OBJECT
public:
    // objectName "pnlPresets"; the stored properties of its controls are reached by objectName.
    TfrmPresetBars(TQXList& List, IQXPresetHost& Host, QWidget* Parent = nullptr);
    ~TfrmPresetBars() override;

    QComboBox *cbbPresetName, *cbbFilterName;
    QGroupBox *grpPresets, *grpFilterPreset;
    QToolButton *btnPresetPathAdd, *btnPresetAdd, *btnPresetDel, *btnFilterAdd, *btnFilterDel;

    // A saved option, the character selection (preset bar) or the filter list (filter bar) changed.
    void MarkModified(QComboBox* Box);
    // Back to clean: drops " (Mod)", re-evaluates the buttons, records the box's selection.
    void ClearModified(QComboBox* Box);
    // 0 clean; 1 modified with a listed name selected; -1 modified with none selected.
    int BarState(QComboBox* Box) const;
    // Fills both name boxes from the configuration file. Throws EXmlError or std::system_error.
    void FillLists(const std::string& CfgFileName);

    // The handlers below throw what the engine and the configuration file throw (EXmlError,
    // std::system_error, ERegExError) when the window calls them; the bars' own controls catch and
    // show it. Sender nullptr: called by the window (a path being opened, the start).
    void cbbPresetNameSelect(QObject* Sender);
    void cbbFilterNameSelect(QObject* Sender);
    void cbbPresetChange(QComboBox* Box);
    void cbbPresetKeyPress(QComboBox* Box);
    void btnPresetAddClick(QObject* Sender);
    void btnPresetDelClick();
    void btnFilterAddClick();
    void btnFilterDelClick();
    // Shift+Ctrl+C / Shift+Ctrl+V in the name boxes.
    void CopyPreset();
    void PastePreset();
    void CopyFilter();
    void PasteFilter();
    // Focus left a bar: a typed but uncommitted name is dropped.
    void grpPresetNameExit();
    void grpFilterNameExit();

    // Loads a preset by name (FromXml), by the path box's text (FromXml and Detach) or from the
    // clipboard; false when there was none (the boxes stay as they were).
    bool LoadPreset(bool FromXml, bool Detach);
    // At exit: a modified bar empties its box and stores its working state; a clean preset bar
    // stores only the option values.
    void StoreOnExit();
    // Character-set mode hides the link button "P".
    void SetCharMode(bool On);

    // The list index of Box's committed selection, or -1 while the text is not a selected item.
    static int SelectedIndex(const QComboBox* Box);
    // The index of the listed name equal to Text (case-insensitive), or -1.
    static int ListedIndex(const QComboBox* Box, const QString& Text);
    // The name offered for the filter list when a preset is linked to Path.
    static QString PathShortName(const QString& Path);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct TBar {
        QComboBox* Box;
        QGroupBox* Group;
        QToolButton* Add;
        QToolButton* Del;
        const char* Word;        // "Preset" or "Filter"
        const char* XmlPath;     // where its entries are stored
        const char* ElementName;
    };
    TBar& Bar(const QComboBox* Box);
    const TBar& Bar(const QComboBox* Box) const;
    QGroupBox* BuildBar(TBar& Bar, const char* Name, const QString& Caption, std::initializer_list<QToolButton*> Buttons);
    // Runs a handler started by a control, showing what it throws.
    void Guard(const std::function<void()>& Handler);
    // Lists Name and selects it, or, when it is listed, asks to replace it; false on No.
    bool CommitName(TBar& Bar, const QString& Name);
    // A preset is being saved with the filter on: offers to store the filter list it refers to.
    void OfferFilterSave(const QString& ShortName);
    void DeleteEntry(TBar& Bar);
    void RestoreSelection(QComboBox* Box, const std::string& Name);
    // Selects the listed item equal to Text, or nothing (an empty box) when there is none.
    static void SelectListed(QComboBox* Box, const QString& Text);
    static void SelectNone(QComboBox* Box);
    // Inserts Name at its sorted place and selects it.
    static void AddSorted(QComboBox* Box, const QString& Name);
    void FocusChanged(QWidget* Old, QWidget* Now);
    bool Ask(const char* Template, const QString& First, const QString& Second);
    static int Tag(const QObject* Object);
    static void SetTag(QObject* Object, int Value);

    TQXList& FList;
    IQXPresetHost& FHost;
    TBar FPresetBar, FFilterBar;
    bool FCharMode = false;
};

// Fills Combo (sorted) with the non-empty "Name" attributes of the ElementName children of the
// element at Path ("Config\Presets") of FileName; its items are replaced unless Keep. Its text is
// selected again when it is still listed, else emptied. Throws EXmlError or std::system_error.
void FillComboFromXml(const std::string& FileName, const std::string& Path, const std::string& ElementName, bool Keep,
                      QComboBox* Combo);
