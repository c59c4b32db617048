#pragma once
// The About dialog: name, version and history of the program, the new-version indicator with its
// download link, and the "Check for update" choice kept in the configuration file.
#include <QDialog>
#include <QPixmap>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "update/uUpdateSource.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class TCheckUpdater;

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // The name comes from the caption of Parent's window; the update source and the stored
    // "Check for update" choice from CfgFileName.
    TAboutForm(const std::string& CfgFileName, QWidget* Parent = nullptr);
    ~TAboutForm() override;

    // Adds a centred line to the default page; LinkText adds a link below it, which opens Link.
    void AddText(const QString& Text, const QString& LinkText = {}, const QString& Link = {});
    // The blinking "Download" / "New Version!" label, which stands for a newer published version.
    void SetDownloadBlinking(bool On);
    bool DownloadBlinking() const;

    QGroupBox* grpMain;
    QLabel* lblName;
    QLabel* lblVersion;
    QFrame* bvlName;
    QStackedWidget* nbInfo;
    QWidget* pnlAddInfo;
    QPlainTextEdit* mmoHistory;
    QWidget* pnlLink;
    QLabel* lblYDisk;
    QWidget* pnlButtons;
    QCheckBox* chkCheckUpdate;
    QPushButton* btnHistory;
    QPushButton* btnOK;
    QTimer* tmrDownload;

    // Switches between the history page and the default page.
    void InfoClick();
    void lblYDiskClick();
    void chkCheckUpdateClick();
    // A finished check: the indicator follows NewVersion while the dialog is showing.
    void UpdateCheckDone(bool NewVersion);

    // Ends the dialog; the "Check for update" choice is stored however it closes.
    void done(int Result) override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void ReadConfig();
    void StoreCheckUpdate();
    void LoadHistory();
    void tmrDownloadTimer();
    void ShowDownloadCaption(bool Download);
    void StopLinkResolution();

    std::string FCfgFileName;
    TUpdateSource FSource;
    QPixmap FIco;
    QVBoxLayout* FAddInfoLayout;
    bool FDownloadTag = true;
    std::unique_ptr<TCheckUpdater> FChecker;
    std::thread FLinkThread;
    std::atomic<bool> FCancelLink{false};
};

// "major.minor.release.build" of this build.
QString VersionText();
// The program's name from a window caption: the text before the first "|", without blanks and
// control characters at either end.
QString AboutName(const QString& Caption);
// The history file shown by the dialog: the program's file with the extension ".hst".
QString HistoryFileName();
