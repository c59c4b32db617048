#pragma once
// The program's window: the path box, the options, result and filter frames side by side, the
// progress bar, Export and Pack. Operations run on the UI thread for now; the bar moves while
// they run and the window repaints between steps.
#include <QMainWindow>
#include <memory>

#include "base/uProgress.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QSplitter;
class TQXFilterData;
class TQXList;
class TQXTextProgressBar;
class TfrmFilter;
class TfrmOptions;
class TfrmResult;

class TfrmMain : public QMainWindow, private IQXProgressListener {
    Q_OBJECT
public:
    // CfgFileName empty: the installation's configuration file.
    explicit TfrmMain(const std::string& CfgFileName = {}, QWidget* Parent = nullptr);
    ~TfrmMain() override;

    TQXList& DataList() { return *FList; }
    QComboBox* cbbPath;
    QPushButton* btnExport;
    QPushButton* btnPack;
    TfrmOptions* frmOptions;
    TfrmResult* frmResult;
    TfrmFilter* frmFilter;
    TQXTextProgressBar* pbProgress;

    // Opens the path box's text: a .csv or .txt file is imported, anything else scanned.
    void OpenPath();
    void btnExportClick();
    void btnPackClick();
    // "To Filter": focuses the pattern that filtered a string.
    void SelectFilter(const TQXFilterData* Filter);
    // "Update": runs the filter again and repaints the results.
    void UpdateFilter();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Start(int64_t Total) override;
    void Step(int64_t Step) override;
    void Text(const std::string& Text) override;
    void Stop(bool WUD, int64_t Count) override;
    // Runs Work with the window disabled; reports what it throws.
    template <class F> void RunOperation(F Work);

    std::unique_ptr<TQXList> FList;
    QSplitter* splMain;
    int64_t FPosition = 0;
    qint64 FLastRepaint = 0;
};
