/*
 * Builds the About dialog. The program's name comes from the parent window's caption and the
 * version from the file version. A stacked page holds either the lines added through AddText, with
 * the program icon painted faintly behind the dialog, or the history text read from a ".hst" file
 * beside the program. The "Check for update" choice is read from the configuration file and
 * written back there. Ticking it starts a background check whose result is posted back to this
 * thread and sets the download label blinking. Clicking that label resolves the download link on a
 * worker thread before opening it.
 */
#include "ui/fAbout.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include "config/uXml.h"
#include "ui/uAppIcon.h"
#include "ui/uDialogs.h"
#include "ui/uQtComponent.h"
#include "update/uCheckUpdater.h"
#include "update/uUpdater.h"

QString VersionText() {
    const TVersion Version = GetFileVersion();
    return QString("%1.%2.%3.%4").arg(Version.Major).arg(Version.Minor).arg(Version.Release).arg(Version.Build);
}

QString AboutName(const QString& Caption) {
    // The text before the first '|' is taken, or the whole caption if there is none, so " Tool |
    // data.xml " gives "Tool". An empty caption gives an empty name, which the constructor
    // replaces with the application name.
    QString Name = Caption.section('|', 0, 0);
    const auto Blank = [](QChar C) { return C.isSpace() || C.category() == QChar::Other_Control; };
    while (!Name.isEmpty() && Blank(Name.front())) Name.remove(0, 1);
    while (!Name.isEmpty() && Blank(Name.back())) Name.chop(1);
    return Name;
}

QString HistoryFileName() {
    const QFileInfo Program(QCoreApplication::applicationFilePath());
    // completeBaseName drops only the last suffix, so "/opt/app/tool.bin" gives
    // "/opt/app/tool.hst" and "/opt/app/tool" gives "/opt/app/tool.hst".
    return Program.path() + "/" + Program.completeBaseName() + ".hst";
}

namespace {

// A label showing Text as a link that the label itself handles (no automatic opening).
QString LinkHtml(const QString& Text, const QString& Target = "#") {
    // Both parts are escaped, so '&' or '<' in a caption or target shows as text and does not
    // become markup.
    return QString("<a href=\"%1\">%2</a>").arg(Target.toHtmlEscaped(), Text.toHtmlEscaped());
}

QLabel* CentredLabel(const QString& Text, const QFont& Font, QWidget* Parent) {
    auto* Label = new QLabel(Text, Parent);
    Label->setFont(Font);
    Label->setAlignment(Qt::AlignCenter);
    // With word wrap, a long name breaks over lines inside the group box rather than widening the
    // dialog.
    Label->setWordWrap(true);
    return Label;
}

} // namespace

TAboutForm::TAboutForm(const std::string& CfgFileName, QWidget* Parent) : QDialog(Parent), FCfgFileName(CfgFileName) {
    setObjectName("AboutForm");
    setWindowTitle("About");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // paintEvent draws this pixmap, and a null pixmap skips that drawing.
    FIco = QXAppIcon().pixmap(256, 256);

    grpMain = new QGroupBox(this);
    grpMain->setObjectName("grpMain");
    QFont NameFont = font();
    // Tahoma comes first, and the dialog's own family is the fallback where Tahoma is missing.
    NameFont.setFamilies({"Tahoma", NameFont.family()});
    NameFont.setPixelSize(16);
    NameFont.setBold(true);
    // window() takes the caption of the top-level window even when Parent is a child widget inside
    // it.
    lblName = CentredLabel(AboutName(Parent ? Parent->window()->windowTitle() : QString()), NameFont, grpMain);
    lblName->setObjectName("lblName");
    if (lblName->text().isEmpty()) lblName->setText(QCoreApplication::applicationName());
    QFont VersionFont = font();
    VersionFont.setPixelSize(13);
    lblVersion = CentredLabel(VersionText(), VersionFont, grpMain);
    lblVersion->setObjectName("lblVersion");
    // The version is selectable so it can be copied.
    lblVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bvlName = new QFrame(grpMain);
    bvlName->setObjectName("bvlName");
    bvlName->setFrameShape(QFrame::HLine);
    bvlName->setFrameShadow(QFrame::Sunken);

    nbInfo = new QStackedWidget(grpMain);
    nbInfo->setObjectName("nbInfo");
    // The default page shows the icon behind it; lines added later gather at its foot.
    pnlAddInfo = new QWidget(nbInfo);
    pnlAddInfo->setObjectName("pnlAddInfo");
    FAddInfoLayout = new QVBoxLayout(pnlAddInfo);
    FAddInfoLayout->setContentsMargins(0, 0, 0, 0);
    FAddInfoLayout->addStretch(1);
    mmoHistory = new QPlainTextEdit(nbInfo);
    mmoHistory->setObjectName("mmoHistory");
    mmoHistory->setReadOnly(true);
    // A fixed font without wrapping keeps column-aligned history text lined up. The scroll bar is
    // always shown.
    mmoHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoHistory->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoHistory->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    nbInfo->addWidget(pnlAddInfo);
    // The default page is index 0 and the history page is index 1. The "Tag" set on btnHistory
    // refers to index 1.
    nbInfo->addWidget(mmoHistory);

    pnlLink = new QWidget(grpMain);
    pnlLink->setObjectName("pnlLink");
    lblYDisk = new QLabel(pnlLink);
    lblYDisk->setObjectName("lblYDisk");
    lblYDisk->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    ShowDownloadCaption(true);
    auto* LinkLayout = new QHBoxLayout(pnlLink);
    LinkLayout->setContentsMargins(0, 0, 0, 0);
    LinkLayout->addStretch(1);
    LinkLayout->addWidget(lblYDisk);

    auto* MainLayout = new QVBoxLayout(grpMain);
    MainLayout->addWidget(lblName);
    MainLayout->addWidget(lblVersion);
    MainLayout->addWidget(bvlName);
    MainLayout->addWidget(nbInfo, 1);
    MainLayout->addWidget(pnlLink);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName("pnlButtons");
    chkCheckUpdate = new QCheckBox("Check for update", pnlButtons);
    chkCheckUpdate->setObjectName("chkCheckUpdate");
    chkCheckUpdate->setChecked(true);
    btnHistory = new QPushButton("History", pnlButtons);
    btnHistory->setObjectName("btnHistory");
    btnHistory->setCheckable(true);
    // InfoClick reads this value as the page that the button toggles to.
    btnHistory->setProperty("Tag", 1);
    // The button stays hidden unless LoadHistory reads the history file.
    btnHistory->hide();
    btnOK = new QPushButton("OK", pnlButtons);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    auto* ButtonLayout = new QHBoxLayout(pnlButtons);
    ButtonLayout->setContentsMargins(0, 0, 0, 0);
    ButtonLayout->addWidget(chkCheckUpdate);
    ButtonLayout->addStretch(1);
    ButtonLayout->addWidget(btnHistory);
    ButtonLayout->addWidget(btnOK);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(8, 8, 8, 8);
    Layout->addWidget(grpMain, 1);
    Layout->addWidget(pnlButtons);
    // The 16 adds the two 8-pixel margins set just above to the content size.
    resize(272 + 16, 305 + 16);

    tmrDownload = new QTimer(this);
    tmrDownload->setObjectName("tmrDownload");
    // Each tick swaps the caption, so it alternates every half second.
    tmrDownload->setInterval(500);
    connect(tmrDownload, &QTimer::timeout, this, [this] { tmrDownloadTimer(); });

    // Visibility is set before ReadConfig because ReadConfig and StoreCheckUpdate read or store
    // the choice only while the box is visible. Nothing here starts a check, even with the box
    // ticked; only a click does.
    chkCheckUpdate->setVisible(CanCheckUpdate());
    ReadConfig();
    // ReadConfig has to run first: it fills FSource, which the next line tests.
    LoadHistory();
    // Only a link to follow makes the label worth showing; without a source there is none.
    lblYDisk->setVisible(FSource.Configured() || !FSource.YadData.DownloadLink.empty());

    connect(btnHistory, &QPushButton::clicked, this, [this] { InfoClick(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(chkCheckUpdate, &QCheckBox::clicked, this, [this] { chkCheckUpdateClick(); });
    connect(lblYDisk, &QLabel::linkActivated, this, [this] { lblYDiskClick(); });
}

TAboutForm::~TAboutForm() {
    // The checker's handler and the link resolution post to this dialog: both end before it goes.
    FChecker.reset();
    StopLinkResolution();
}

// FSource is assigned only after ReadUpdateSource returns, so on an exception it keeps its earlier
// value and the error shows in a box.
void TAboutForm::ReadConfig() {
    try {
        FSource = ReadUpdateSource(FCfgFileName);
        // isVisibleTo is used because the dialog itself is not shown yet during construction, and
        // isVisible would be false.
        if (chkCheckUpdate->isVisibleTo(this)) {
            IXmlDoc Doc = OpenConfigDoc(FCfgFileName);
            TQXQtComponent Check(*chkCheckUpdate);
            Doc->ReadComponent(Check);
        }
    } catch (const std::exception& Error) {
        ShowXmlError(this, Error);
    }
}

void TAboutForm::StoreCheckUpdate() {
    // When the box is hidden, nothing is written and the file is not opened.
    if (!chkCheckUpdate->isVisibleTo(this)) return;
    try {
        IXmlDoc Doc = OpenConfigDoc(FCfgFileName);
        TQXQtComponent Check(*chkCheckUpdate);
        Doc->WriteComponent(Check, "Checked");
        Doc->Save();
    } catch (const std::exception& Error) {
        ShowXmlError(this, Error);
    }
}

void TAboutForm::LoadHistory() {
    QFile History(HistoryFileName());
    // If the file is missing or unreadable, the history button stays hidden and page 1 stays
    // empty.
    if (!History.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    mmoHistory->setPlainText(QString::fromUtf8(History.readAll()));
    btnHistory->show();
}

void TAboutForm::AddText(const QString& Text, const QString& LinkText, const QString& Link) {
    QFont TextFont = lblName->font();
    // The name font was set in pixels, so QFont reports no point size. QFontInfo gives the
    // resolved one: at 96 dpi, 16 px is 12 pt, and the added line uses 10 pt.
    TextFont.setPointSizeF(QFontInfo(TextFont).pointSizeF() - 2);
    QLabel* Line = CentredLabel(Text, TextFont, pnlAddInfo);
    // Plain text, so markup in Text shows literally.
    Line->setTextFormat(Qt::PlainText);
    FAddInfoLayout->addWidget(Line);
    if (LinkText.isEmpty()) return;
    QFont LinkFont = lblYDisk->font();
    LinkFont.setPointSizeF(QFontInfo(LinkFont).pointSizeF() - 2);
    // Without Link, LinkText is shown escaped as plain text in the label. With Link, Qt opens the
    // anchor itself, and the tooltip shows the target.
    QLabel* LinkLine = CentredLabel(Link.isEmpty() ? LinkText.toHtmlEscaped() : LinkHtml(LinkText, Link), LinkFont,
                                    pnlAddInfo);
    LinkLine->setTextFormat(Qt::RichText);
    if (!Link.isEmpty()) {
        LinkLine->setToolTip(Link);
        LinkLine->setOpenExternalLinks(true);
        LinkLine->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    }
    FAddInfoLayout->addWidget(LinkLine);
}

void TAboutForm::SetDownloadBlinking(bool On) {
    // Asking for the current state does nothing, so a running blink is not restarted.
    if (On == tmrDownload->isActive()) return;
    if (On) {
        tmrDownload->start();
    } else {
        tmrDownload->stop();
        // Stopping always leaves the label on "Download". The first tick after a start therefore
        // shows "New Version!".
        FDownloadTag = true;
        ShowDownloadCaption(true);
    }
}

bool TAboutForm::DownloadBlinking() const { return tmrDownload->isActive(); }

void TAboutForm::tmrDownloadTimer() {
    FDownloadTag = !FDownloadTag;
    ShowDownloadCaption(FDownloadTag);
}

void TAboutForm::ShowDownloadCaption(bool Download) {
    lblYDisk->setText(LinkHtml(Download ? "Download" : "New Version!"));
}

void TAboutForm::InfoClick() {
    const int Tag = btnHistory->property("Tag").toInt();
    // With Tag 1, page 0 switches to 1 and page 1 switches back to 0.
    nbInfo->setCurrentIndex(nbInfo->currentIndex() == Tag ? 0 : Tag);
    // The checked state follows the page, overriding the toggle that the click itself made.
    btnHistory->setChecked(nbInfo->currentIndex() == Tag);
}

void TAboutForm::chkCheckUpdateClick() {
    // Any earlier checker is released before a new one is started or the box is unticked.
    FChecker.reset();
    if (!chkCheckUpdate->isChecked()) {
        SetDownloadBlinking(false);
        return;
    }
    // The handler runs on the checker's thread; the result is taken on this one.
    FChecker = StartUpdateCheck(FSource, [this](bool NewVersion) {
        QMetaObject::invokeMethod(this, [this, NewVersion] { UpdateCheckDone(NewVersion); }, Qt::QueuedConnection);
    });
}

void TAboutForm::UpdateCheckDone(bool NewVersion) {
    // A result that arrives once the dialog is hidden, or that matches the current state, changes
    // nothing.
    if (isVisible() && NewVersion != DownloadBlinking()) SetDownloadBlinking(NewVersion);
}

void TAboutForm::lblYDiskClick() {
    // A click is ignored while the thread is joinable, including the time after it finishes and
    // before its queued call joins it.
    if (FLinkThread.joinable()) return;
    const std::string Fallback = FSource.YadData.DownloadLink;
    const auto Open = [](const std::string& Link) {
        if (!Link.empty()) QDesktopServices::openUrl(QUrl(QString::fromStdString(Link)));
    };
    // With no configured source, the fallback link opens directly. An empty fallback opens
    // nothing.
    if (!FSource.Configured()) return Open(Fallback);
    FCancelLink = false;
    // The thread works on its own copy of FSource, so it shares no update data with this thread
    // except the cancel flag.
    FLinkThread = std::thread([this, Source = FSource, Fallback, Open] {
        TUpdateRequestOptions Options;
        Options.Cancel = &FCancelLink;
        const std::string Link = GetDownloadLink(Source.BaseUrl, Source.YadData, Fallback, Options);
        // Once cancelled, nothing is posted, so a dialog that is being destroyed receives no call.
        if (FCancelLink) return;
        QMetaObject::invokeMethod(this, [this, Link, Open] {
            // This join makes FLinkThread non-joinable again, so the next click can start a new
            // resolution.
            StopLinkResolution();
            Open(Link);
        }, Qt::QueuedConnection);
    });
}

void TAboutForm::StopLinkResolution() {
    FCancelLink = true;
    if (FLinkThread.joinable()) FLinkThread.join();
}

void TAboutForm::done(int Result) {
    // The checker is released first, so no result arrives while the choice is stored and the
    // dialog closes.
    FChecker.reset();
    StoreCheckUpdate();
    QDialog::done(Result);
}

void TAboutForm::paintEvent(QPaintEvent* Event) {
    QDialog::paintEvent(Event);
    if (FIco.isNull()) return;
    QPainter Painter(this);
    // Faint, so that the lines in front of it stay readable.
    Painter.setOpacity(0.2);
    // The icon is scaled to fit 60% of the dialog, keeping its aspect ratio. At the initial
    // 288×321 size the box is 173×193, so a square icon is drawn 173×173 and centred.
    const QSize Size = FIco.deviceIndependentSize().toSize().scaled(rect().size() * 0.6, Qt::KeepAspectRatio);
    QRect Target(QPoint(), Size);
    Target.moveCenter(rect().center());
    Painter.drawPixmap(Target, FIco);
}
