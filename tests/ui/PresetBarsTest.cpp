// The preset bars: naming, saving, deleting and switching presets and filter lists, the " (Mod)"
// mark, the clipboard and the link to a path, against a configuration file in a temporary folder.
#include <QtTest>

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <pugixml.hpp>

#include "UiTestUtil.h"
#include "engine/uQuorix.h"
#include "config/uXml.h"
#include "ui/fPresetBars.h"
#include "ui/uQtComponent.h"

namespace {

// The window as the bars see it: "F" switches the engine's filter as the real button does.
class TFakeHost final : public IQXPresetHost {
public:
    // The host keeps a reference to the fixture's list. The counters record how often the bars
    // call back into the window.
    explicit TFakeHost(TQXList& List) : FList(List) {}
    QString PathText() const override { return Path; }
    bool FilterButtonDown() const override { return FilterDown; }
    // The button state and the list's filter switch move together, so FilterDown always matches
    // List.FilterOn after this call.
    void SetFilterButtonDown(bool Down) override {
        FilterDown = Down;
        FList.SetFilterOn(Down);
    }
    void ReloadFilterTree() override { ++TreeReloads; }
    void RepaintOptions() override { ++OptionRepaints; }
    void RepaintResult() override {}
    void RefreshExportOptions() override {}
    // The host keeps only the last tag passed.
    void SetFilterPending(int Tag) override { FilterPending = Tag; }
    void RefreshCharChecks() override { ++CharRefreshes; }
    void pnlFilterExit() override { ++FilterPanelExits; }

    // Path is what PathText returns. Tests set it before linking, opening or loading by path.
    QString Path;
    bool FilterDown = false;
    int TreeReloads = 0, OptionRepaints = 0, CharRefreshes = 0, FilterPanelExits = 0;
    int FilterPending = 0;

private:
    TQXList& FList;
};

// Members are built in declaration order: the folder, then the file name in it, then the list on
// that file, then the host over the list. Other and Bars are children of Window, so Window deletes
// them.
struct TFixture {
    QTemporaryDir Dir;
    std::string CfgFileName = (Dir.path() + "/test.cfg").toStdString();
    TQXList List{CfgFileName};
    TFakeHost Host{List};
    TQXScriptedDialogs Dialogs;
    QWidget Window;
    QLineEdit* Other;
    TfrmPresetBars* Bars;
    QComboBox* Presets;
    QComboBox* Filters;

    TFixture() {
        // Scan Step is the only saved option, so it is the one ChangeOption alters to mark a
        // preset modified.
        List.Options().SetSaveList({qxoScanStep});
        // The list starts with the single pattern "abc". Later counts of 2 mean one pattern was
        // added.
        List.FilterList().Add(std::make_unique<TQXFilterData>("abc", true));
        auto* Layout = new QVBoxLayout(&Window);
        // Other is a second focusable widget, so a test can move the focus out of the bars.
        Other = new QLineEdit(&Window);
        Bars = new TfrmPresetBars(List, Host, &Window);
        Layout->addWidget(Other);
        Layout->addWidget(Bars);
        Presets = Bars->cbbPresetName;
        Filters = Bars->cbbFilterName;
        Window.resize(640, 90);
        Window.show();
        // Focus-out handling only runs in the active window.
        QApplication::setActiveWindow(&Window);
        QVERIFY(QTest::qWaitForWindowActive(&Window));
    }
    // Types Text over the box's text, as a user does.
    void Type(QComboBox* Box, const QString& Text) {
        Box->setFocus();
        Box->lineEdit()->selectAll();
        // keyClicks with empty text sends nothing, so Delete clears the selected text instead.
        if (Text.isEmpty()) QTest::keyClick(Box, Qt::Key_Delete);
        else QTest::keyClicks(Box, Text);
    }
    void Enter(QComboBox* Box) { QTest::keyClick(Box, Qt::Key_Return); }
    // Types a name and commits it with Enter, answering the "not exists" question with Answer.
    void EnterName(QComboBox* Box, const QString& Name, std::optional<bool> Answer = {}) {
        Type(Box, Name);
        if (Answer) Dialogs.Answer(*Answer);
        Enter(Box);
    }
    // A saved option changes, as the window reports it.
    void ChangeOption(int Value) {
        List.Options().SetValue(qxoScanStep, Value);
        Bars->MarkModified(Presets);
    }
    void ChangeFilters(const char* Pattern) {
        List.FilterList().Add(std::make_unique<TQXFilterData>(Pattern, true));
        Bars->MarkModified(Filters);
    }
    // Returns the drop-down entries in list order, leaving out the edit text.
    QStringList Items(QComboBox* Box) const {
        QStringList Out;
        for (int i = 0; i < Box->count(); ++i) Out << Box->itemText(i);
        return Out;
    }
    // The stored entries below Config\<Folder>: their names, "@<path>" for a linked preset, "*" for the working one.
    QStringList Stored(const char* Folder) const {
        pugi::xml_document Doc;
        Doc.load_file(CfgFileName.c_str());
        QStringList Out;
        for (pugi::xml_node Node : Doc.child("Config").child(Folder).children()) {
            if (Node.attribute("Name")) Out << Node.attribute("Name").value();
            else if (Node.attribute("Path")) Out << QString("@") + Node.attribute("Path").value();
            else Out << "*";
        }
        return Out;
    }
    // The file's "Config" element, read anew; valid until the next call.
    pugi::xml_node Config() {
        // The document is a member, so the returned node still points into live data after the
        // call.
        Doc.load_file(CfgFileName.c_str());
        return Doc.child("Config");
    }
    pugi::xml_document Doc;
    // The stored preset's option value, from a fresh engine on the same file.
    int StoredScanStep(const std::string& Name, bool NameIsPath = false) const {
        // A separate engine reads the file, so the fixture's own list is left untouched.
        TQXList Other(CfgFileName);
        if (!Other.LoadPresetFromXml(Name, NameIsPath, "Config\\Presets")) return -1;
        return int(Other.Options().Int(qxoScanStep));
    }
};

} // namespace

class PresetBarsTest : public QObject {
    Q_OBJECT
private slots:
    void EnterOnANewNameAsksAndYesSavesAndLists() {
        struct TCase {
            bool PresetBar;
            QString Question;
        };
        for (const TCase& Case : {TCase{true, "Ask: Preset 'Alpha' not exists. Do you wish to save it?"},
                                  TCase{false, "Ask: Filter 'Alpha' not exists. Do you wish to save it?"}}) {
            // Each case gets a fresh fixture, so the preset bar and the filter bar start from the
            // same empty file.
            TFixture F;
            QComboBox* Box = Case.PresetBar ? F.Presets : F.Filters;
            const char* Folder = Case.PresetBar ? "Presets" : "Filters";
            // A No to the "not exists" question leaves both the box and the file empty.
            F.EnterName(Box, "Alpha", false);
            QCOMPARE(F.Dialogs.Shown, QStringList{Case.Question});
            QVERIFY(F.Items(Box).isEmpty());
            QVERIFY(F.Stored(Folder).isEmpty());

            F.EnterName(Box, "Alpha", true);
            QCOMPARE(F.Items(Box), QStringList{"Alpha"});
            QCOMPARE(F.Bars->SelectedIndex(Box), 0);
            QCOMPARE(F.Stored(Folder), QStringList{"Alpha"});
            // A Yes also makes the name the current one in the engine.
            if (Case.PresetBar) QCOMPARE(F.List.PresetName(), std::string("Alpha"));
            else QCOMPARE(F.List.FilterList().FPresetName, std::string("Alpha"));
            QVERIFY(!F.Dialogs.Unexpected);
        }
    }

    void AddAndDeleteButtonsFollowTheText() {
        TFixture F;
        F.EnterName(F.Presets, "Alpha", true);
        struct TCase {
            QString Text, AddCaption;
            bool AddEnabled, DelEnabled;
        };
        // No text disables both buttons. A new name offers "+". A listed name in any case, such as
        // "alpha" for "Alpha", offers "=" and enables Delete.
        for (const TCase& Case : {TCase{"", "+", false, false}, TCase{"Beta", "+", true, false},
                                  TCase{"alpha", "=", true, true}, TCase{"Alpha", "=", true, true}}) {
            F.Type(F.Presets, Case.Text);
            QCOMPARE(F.Presets->currentText(), Case.Text);
            QCOMPARE(F.Bars->btnPresetAdd->text(), Case.AddCaption);
            QCOMPARE(F.Bars->btnPresetAdd->isEnabled(), Case.AddEnabled);
            QCOMPARE(F.Bars->btnPresetDel->isEnabled(), Case.DelEnabled);
        }
    }

    void ModifiedMarkIsAppendedOnceAndClearedBySaveSelectAndPathOpen() {
        TFixture F;
        F.EnterName(F.Presets, "A", true);
        F.EnterName(F.Presets, "B", true);
        // Entering a name that is already listed selects it with no question, so no Answer is
        // queued.
        F.EnterName(F.Presets, "A");
        QCOMPARE(F.Bars->SelectedIndex(F.Presets), 0);
        QCOMPARE(F.Bars->grpPresets->title(), QString("Presets"));

        F.ChangeOption(2);
        // Two changes still add " (Mod)" only once. BarState reads 1 for a modified named preset.
        F.ChangeOption(3);
        QCOMPARE(F.Bars->grpPresets->title(), QString("Presets (Mod)"));
        QCOMPARE(F.Bars->BarState(F.Presets), 1);

        // "=" stores the change under the selected name after the replace question.
        QCOMPARE(F.Bars->btnPresetAdd->text(), QString("="));
        // The replace question is asked inside click(), so the answer must be queued first.
        F.Dialogs.Answer(true);
        F.Bars->btnPresetAdd->click();
        QCOMPARE(F.Dialogs.Shown.last(), QString("Ask: Preset 'A' already exists. Do you wish to replace it?"));
        QCOMPARE(F.Bars->grpPresets->title(), QString("Presets"));
        QCOMPARE(F.StoredScanStep("A"), 3);

        // Selecting another preset stores the working state first and loads the other one.
        F.ChangeOption(5);
        // B was saved before any change, so selecting it brings back the starting value 4. The 5
        // goes to the working preset.
        F.EnterName(F.Presets, "B");
        QCOMPARE(F.Bars->grpPresets->title(), QString("Presets"));
        QCOMPARE(F.StoredScanStep(""), 5);
        QCOMPARE(int(F.List.Options().Int(qxoScanStep)), 4);

        // Opening a path while modified stores the working state and drops the mark.
        F.ChangeOption(6);
        QCOMPARE(F.Bars->grpPresets->title(), QString("Presets (Mod)"));
        F.Host.Path = F.Dir.path() + "/";
        // This call, with a null argument, is how the bars react to an opened path. The working
        // state is stored and the mark dropped.
        F.Bars->cbbPresetNameSelect(nullptr);
        QCOMPARE(F.Bars->grpPresets->title(), QString("Presets"));
        QCOMPARE(F.StoredScanStep(""), 6);
        // Changes after that mark the bar again.
        F.ChangeOption(7);
        F.ChangeOption(8);
        QCOMPARE(F.Bars->grpPresets->title(), QString("Presets (Mod)"));
        QVERIFY(!F.Dialogs.Unexpected);
    }

    void ChangeWithoutNamedPresetKeepsTheCaptionButExitStoresTheWorkingState() {
        TFixture F;
        F.ChangeOption(2);
        // With no named preset selected, BarState is -1 and the caption stays plain.
        QCOMPARE(F.Bars->BarState(F.Presets), -1);
        QCOMPARE(F.Bars->grpPresets->title(), QString("Presets"));
        F.ChangeFilters("def");
        QCOMPARE(F.Bars->BarState(F.Filters), -1);
        QCOMPARE(F.Bars->grpFilterPreset->title(), QString("Filter Presets"));

        F.Bars->StoreOnExit();
        QCOMPARE(F.StoredScanStep(""), 2);
        TQXList Next(F.CfgFileName);
        // The working filter list is stored under the empty name. It holds "abc" plus the added
        // "def".
        QVERIFY(Next.FilterList().LoadFromXml("", "Config\\Filters"));
        QCOMPARE(Next.FilterList().Count(), 2);
        QCOMPARE(Next.FilterList()[1].Pattern(), std::string("def"));
    }

    void ExitWithAModifiedNamedPresetEmptiesTheBoxAndACleanOneStoresOnlyOptions() {
        TFixture F;
        F.EnterName(F.Presets, "A", true);
        F.ChangeOption(2);
        F.Bars->StoreOnExit();
        // A modified named preset is not written back under its name. The box is emptied, the
        // change goes to the working preset, and "A" keeps its 4.
        QCOMPARE(F.Presets->currentText(), QString());
        QCOMPARE(F.StoredScanStep(""), 2);
        QCOMPARE(F.StoredScanStep("A"), 4);

        // A clean bar rewrites the working preset's options and keeps its character ranges.
        TFixture G;
        QFile Cfg(QString::fromStdString(G.CfgFileName));
        QVERIFY(Cfg.open(QIODevice::WriteOnly));
        Cfg.write("<?xml version=\"1.0\"?><Config><Presets><Preset ScanStep=\"2\"><Chars Start=\"41\" Stop=\"5A\"/>"
                  "</Preset></Presets></Config>");
        Cfg.close();
        // The value is set without MarkModified, so the bar counts as clean.
        G.List.Options().SetValue(qxoScanStep, 3);
        G.Bars->StoreOnExit();
        QCOMPARE(G.StoredScanStep(""), 3);
        // Rewriting the options leaves the existing Chars element in place.
        QVERIFY(G.Config().child("Presets").child("Preset").child("Chars"));
    }

    void CopyWithTheFilterOnAndPasteLoadsBothAndEmptiesTheBox() {
        TFixture F;
        F.List.Options().SetValue(qxoScanStep, 2);
        F.List.SetFilterOn(true);
        // With the filter on, Ctrl+Shift+C copies the preset XML, a newline, then the filter list
        // XML.
        QTest::keyClick(F.Presets, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
        QString Copied = QGuiApplication::clipboard()->text();
        QCOMPARE(Copied, QString::fromStdString(F.List.GetPresetAsXml() + "\n" + F.List.FilterList().GetAsXml()));

        // The state is changed everywhere, so the paste has something to restore.
        F.List.Options().SetValue(qxoScanStep, 5);
        F.List.SetFilterOn(false);
        F.List.FilterList().Clear();
        F.Type(F.Presets, "typed");
        QTest::keyClick(F.Presets, Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
        // The paste restores the option, turns the filter on, presses the host's button and brings
        // back "abc". It also empties the box and sets its Tag to -2.
        QCOMPARE(int(F.List.Options().Int(qxoScanStep)), 2);
        QVERIFY(F.List.FilterOn());
        QVERIFY(F.Host.FilterDown);
        QCOMPARE(F.List.FilterList().Count(), 1);
        QCOMPARE(F.List.FilterList()[0].Pattern(), std::string("abc"));
        QCOMPARE(F.Presets->currentText(), QString());
        QCOMPARE(F.Presets->property("Tag").toInt(), -2);

        // Text without a preset loads nothing and leaves the box alone.
        QGuiApplication::clipboard()->setText("<Filter/>");
        F.Type(F.Presets, "kept");
        QTest::keyClick(F.Presets, Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(F.Presets->currentText(), QString("kept"));
        QVERIFY(F.List.FilterOn());
        QVERIFY(F.Dialogs.Shown.isEmpty());
    }

    void FilterClipboardCopiesTheListAndPasteDetachesTheBox() {
        TFixture F;
        F.EnterName(F.Filters, "Main", true);
        QTest::keyClick(F.Filters, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
        // On the filter bar the copy holds only the list XML.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(F.List.FilterList().GetAsXml()));

        QGuiApplication::clipboard()->setText("<Filter><Pattern>x</Pattern><Pattern>y</Pattern></Filter>");
        // A change is made first so the paste has a " (Mod)" mark to clear.
        F.ChangeFilters("z");
        QCOMPARE(F.Bars->grpFilterPreset->title(), QString("Filter Presets (Mod)"));
        QTest::keyClick(F.Filters, Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
        // The two pasted patterns replace the list. The box is emptied and its Tag set to -2.
        QCOMPARE(F.List.FilterList().Count(), 2);
        QCOMPARE(F.Bars->grpFilterPreset->title(), QString("Filter Presets"));
        QCOMPARE(F.Filters->currentText(), QString());
        QCOMPARE(F.Filters->property("Tag").toInt(), -2);
        // The pasted list became the working list; "Main" keeps its own.
        QCOMPARE(F.Stored("Filters"), QStringList({"Main", "*"}));
    }

    void LinkToPathOffersTheFileOrFolderNameForTheFilter() {
        struct TCase {
            QString Path, Offered;
        };
        QTemporaryDir Game;
        // A real folder and file are created. The four cases cover a file, a folder with and
        // without a trailing slash, and a wildcard path.
        QDir(Game.path()).mkpath("Data");
        QFile Stage(Game.path() + "/Data/stage1");
        QVERIFY(Stage.open(QIODevice::WriteOnly));
        Stage.close();
        for (const TCase& Case : {TCase{Game.path() + "/Data/stage1", "stage1"}, TCase{Game.path() + "/Data/", "Data"},
                                  TCase{Game.path() + "/Data", "Data"}, TCase{Game.path() + "/Data/*.dat", "Data"}}) {
            TFixture F;
            F.Host.Path = Case.Path;
            // The filter button is down, so linking also asks whether to save the filter under the
            // offered name.
            F.Host.SetFilterButtonDown(true);
            F.Dialogs.Answer(true);
            F.Bars->btnPresetPathAdd->click();
            QCOMPARE(F.Dialogs.Shown,
                     QStringList{"Ask: Filter not saved. Do you wish to save it under the name '" + Case.Offered + "'?"});
            QCOMPARE(F.Items(F.Filters), QStringList{Case.Offered});
            QCOMPARE(F.Stored("Filters"), QStringList{Case.Offered});
            // Linked presets are found by path and never listed.
            QVERIFY(F.Items(F.Presets).isEmpty());
            // A linked preset is stored with a Path attribute and not listed in the box. Its
            // Filter attribute names the filter saved with it.
            QCOMPARE(F.Stored("Presets"), QStringList{"@" + Case.Path});
            pugi::xml_node Preset = F.Config().child("Presets").child("Preset");
            QCOMPARE(QString(Preset.attribute("Filter").value()), Case.Offered);
        }
        // No to the filter question still links the preset.
        TFixture F;
        F.Host.Path = Game.path() + "/Data/";
        F.Host.SetFilterButtonDown(true);
        // After a No, the filter is not saved but the preset is still linked to the path.
        F.Dialogs.Answer(false);
        F.Bars->btnPresetPathAdd->click();
        QVERIFY(F.Stored("Filters").isEmpty());
        QCOMPARE(F.Stored("Presets"), QStringList{"@" + F.Host.Path});
    }

    void SavingAPresetOffersToSaveAChangedFilterListUnderItsName() {
        TFixture F;
        F.EnterName(F.Filters, "Main", true);
        F.Host.SetFilterButtonDown(true);
        // The named list "Main" is changed while the filter is on, so saving a preset asks about
        // it.
        F.ChangeFilters("def");
        F.Type(F.Presets, "P1");
        // One Yes is queued. The filter question is the last message shown.
        F.Dialogs.Answer(true);
        F.Bars->btnPresetAdd->click();
        QCOMPARE(F.Dialogs.Shown.last(), QString("Ask: Filter 'Main' was changed. Do you want to save it?"));
        QCOMPARE(F.Bars->grpFilterPreset->title(), QString("Filter Presets"));
        // A fresh engine loading P1 gets the filter on and the list "Main" with both patterns.
        TQXList Next(F.CfgFileName);
        QVERIFY(Next.LoadPresetFromXml("P1", false, "Config\\Presets"));
        QVERIFY(Next.FilterOn());
        QCOMPARE(Next.FilterList().FPresetName, std::string("Main"));
        QCOMPARE(Next.FilterList().Count(), 2);
        QVERIFY(!F.Dialogs.Unexpected);
    }

    void DeleteAsksFirstAndNoChangesNothing() {
        struct TCase {
            bool PresetBar;
            QString Question;
        };
        for (const TCase& Case : {TCase{true, "Ask: Do you wish to delete preset 'B'?"},
                                  TCase{false, "Ask: Do you wish to delete filter 'B'?"}}) {
            TFixture F;
            QComboBox* Box = Case.PresetBar ? F.Presets : F.Filters;
            QToolButton* Del = Case.PresetBar ? F.Bars->btnPresetDel : F.Bars->btnFilterDel;
            const char* Folder = Case.PresetBar ? "Presets" : "Filters";
            F.EnterName(Box, "A", true);
            F.EnterName(Box, "B", true);
            // A No to the delete question leaves both the box and the file with A and B.
            F.Dialogs.Answer(false);
            Del->click();
            QCOMPARE(F.Dialogs.Shown.last(), Case.Question);
            QCOMPARE(F.Items(Box), QStringList({"A", "B"}));
            QCOMPARE(F.Stored(Folder), QStringList({"A", "B"}));

            // After a Yes, B is removed from the box and the file. Tag becomes -1 and Delete is
            // disabled, since nothing is selected.
            F.Dialogs.Answer(true);
            Del->click();
            QCOMPARE(F.Items(Box), QStringList{"A"});
            QCOMPARE(F.Stored(Folder), QStringList{"A"});
            QCOMPARE(Box->property("Tag").toInt(), -1);
            QVERIFY(!Del->isEnabled());
            QVERIFY(!F.Dialogs.Unexpected);
        }
    }

    void LeavingTheBarDropsATypedNameAndRestoresTheSelection() {
        TFixture F;
        F.EnterName(F.Presets, "A", true);
        F.EnterName(F.Filters, "Main", true);
        // Names that are typed but never entered are dropped once the focus leaves the bars.
        F.Type(F.Presets, "Zzz");
        F.Type(F.Filters, "Yyy");
        F.Other->setFocus();
        // The restore may come after the focus-out events, so the first check retries.
        QTRY_COMPARE(F.Presets->currentText(), QString("A"));
        QCOMPARE(F.Filters->currentText(), QString("Main"));
        QCOMPARE(F.Bars->btnPresetAdd->text(), QString("="));
        // Left once for the preset bar and once for "Other".
        QCOMPARE(F.Host.FilterPanelExits, 2);
    }

    void SelectingAFilterListLoadsItAndMarksTheFilterPending() {
        TFixture F;
        F.EnterName(F.Filters, "One", true);
        F.ChangeFilters("def");
        // "One" holds one pattern and "Two" holds two.
        F.EnterName(F.Filters, "Two", true);
        QCOMPARE(F.List.FilterList().Count(), 2);
        // "one" matches the listed "One" in any case. Selecting it loads its single pattern and
        // sends a pending tag to the host.
        F.EnterName(F.Filters, "one");
        QCOMPARE(F.Filters->currentText(), QString("One"));
        QCOMPARE(F.List.FilterList().Count(), 1);
        QCOMPARE(F.List.FilterList().FPresetName, std::string("One"));
        QCOMPARE(F.Host.FilterPending, 0 + 2);
        QVERIFY(F.Host.TreeReloads > 0);
        // Enter on the selection already loaded does nothing more.
        int Reloads = F.Host.TreeReloads;
        // Enter on the list already loaded reloads nothing.
        F.Enter(F.Filters);
        QCOMPARE(F.Host.TreeReloads, Reloads);
    }

    void LoadingANamedPresetBringsItsFilterList() {
        TFixture F;
        F.EnterName(F.Filters, "Main", true);
        F.Host.SetFilterButtonDown(true);
        F.List.Options().SetValue(qxoScanStep, 2);
        // Preset A is saved with Scan Step 2, the filter on and the list "Main".
        F.EnterName(F.Presets, "A", true);
        F.Host.SetFilterButtonDown(false);
        F.List.FilterList().Clear();
        F.Filters->setCurrentIndex(-1);
        F.List.Options().SetValue(qxoScanStep, 6);
        // In char mode the path button is hidden.
        F.Bars->SetCharMode(true);
        QVERIFY(!F.Bars->btnPresetPathAdd->isVisible());

        // Picked from the drop-down list.
        F.Presets->setCurrentIndex(0);
        emit F.Presets->activated(0);
        QCOMPARE(int(F.List.Options().Int(qxoScanStep)), 2);
        QVERIFY(F.Host.FilterDown);
        QCOMPARE(F.Filters->currentText(), QString("Main"));
        QCOMPARE(F.List.FilterList().Count(), 1);
        // Loading A restores the option, the filter and "Main". The pending tag is reset to 0 and
        // the character checks are refreshed once.
        QCOMPARE(F.Host.FilterPending, 0);
        QCOMPARE(F.Host.CharRefreshes, 1);
        QVERIFY(F.Host.OptionRepaints > 0);

        // A path without a linked preset loads nothing and leaves the boxes as they are.
        F.Host.Path = F.Dir.path() + "/none/";
        // LoadPreset returns false when the path has no linked preset, and the box keeps "A".
        QVERIFY(!F.Bars->LoadPreset(true, true));
        QCOMPARE(F.Presets->currentText(), QString("A"));
    }

    void FillComboFromXmlListsNamesSortedAndKeepsAListedText() {
        TFixture F;
        // The file gets three named presets, the working one and one linked to a path. Only the
        // three names are listed.
        for (const char* Name : {"b", "C", "a"}) F.List.SavePresetToXml(Name, false, "Config\\Presets");
        F.List.SavePresetToXml("", false, "Config\\Presets");
        F.List.SavePresetToXml(F.Dir.path().toStdString(), true, "Config\\Presets");
        // "B" matches "b" ignoring case, so the box keeps the text in its listed spelling and
        // selects it.
        F.Presets->setEditText("B");
        F.Bars->FillLists(F.CfgFileName);
        QCOMPARE(F.Items(F.Presets), QStringList({"a", "b", "C"}));
        QCOMPARE(F.Presets->currentText(), QString("b"));
        QCOMPARE(F.Bars->SelectedIndex(F.Presets), 1);

        // A name that is not listed is cleared, and nothing is selected.
        F.Presets->setEditText("gone");
        FillComboFromXml(F.CfgFileName, "Config\\Presets", "Preset", false, F.Presets);
        QCOMPARE(F.Presets->currentText(), QString());
        QCOMPARE(F.Bars->SelectedIndex(F.Presets), -1);
        // Keep adds to what is listed.
        FillComboFromXml(F.CfgFileName, "Config\\Presets", "Preset", true, F.Presets);
        QCOMPARE(F.Presets->count(), 6);
    }

    void AConfigurationErrorIsShownAndTheFileKept() {
        TFixture F;
        QFile Cfg(QString::fromStdString(F.CfgFileName));
        const QByteArray Broken = "<?xml version=\"1.0\"?><Config><Presets>";
        QVERIFY(Cfg.open(QIODevice::WriteOnly));
        Cfg.write(Broken);
        Cfg.close();
        // The Yes saves into a file that cannot be parsed. The second message is the Xml error,
        // and the broken bytes stay unchanged.
        F.EnterName(F.Presets, "Alpha", true);
        QCOMPARE(F.Dialogs.Shown.size(), 2);
        QVERIFY2(F.Dialogs.Shown[1].startsWith("Error: Xml: "), qPrintable(F.Dialogs.Shown[1]));
        QVERIFY(Cfg.open(QIODevice::ReadOnly));
        QCOMPARE(Cfg.readAll(), Broken);
        // Reading the lists from the broken file throws EXmlError.
        QVERIFY_THROWS_EXCEPTION(EXmlError, F.Bars->FillLists(F.CfgFileName));
    }

    void StoredPropertiesAreReachableByName() {
        TFixture F;
        // Each listed widget name must be reachable through the window's components.
        TQXQtComponent Window(F.Window);
        QStringList Names;
        for (IQXComponent* Component : Window.Components()) Names << QString::fromStdString(Component->Name());
        for (const char* Name : {"pnlPresets", "grpPresets", "grpFilterPreset", "cbbPresetName", "cbbFilterName",
                                 "btnPresetPathAdd", "btnPresetAdd", "btnPresetDel", "btnFilterAdd", "btnFilterDel"})
            QVERIFY2(Names.contains(Name), Name);
        TQXVariant Tag;
        QVERIFY(TQXQtComponent(*F.Bars->btnPresetPathAdd).GetProperty("Tag", Tag));
        // The path button's Tag and the preset box's Text can both be read or written by property
        // name.
        QCOMPARE(Tag.AsInt(), 10);
        QVERIFY(TQXQtComponent(*F.Presets).SetProperty("Text", "Stored"));
        QCOMPARE(F.Presets->currentText(), QString("Stored"));
    }

    void PanelPicture() {
        TFixture F;
        F.EnterName(F.Presets, "Stage One", true);
        F.EnterName(F.Filters, "Names", true);
        F.ChangeOption(2);
        F.Window.resize(640, 70);
        // GrabToPng must return a non-empty result for the modified panel.
        QVERIFY(!GrabToPng(*F.Bars, "PresetBars").isEmpty());
        QCOMPARE(F.Bars->objectName(), QString("pnlPresets"));
    }
};

QTEST_MAIN(PresetBarsTest)
#include "PresetBarsTest.moc"
