#pragma once
// Progress on the program's taskbar or dock entry, through the launcher interface that KDE Plasma
// and common docks understand (com.canonical.Unity.LauncherEntry on the session bus). Without a
// session bus every call only keeps the state.
#include <QString>

enum class TQXTaskbarState { None, Normal, Paused, Error, Indeterminate };

class TQXTaskbarProgress {
public:
    static constexpr const char* Interface = "com.canonical.Unity.LauncherEntry";

    // DesktopId: the program's desktop entry, which the dock matches the signals against.
    explicit TQXTaskbarProgress(QString DesktopId = "quorix.desktop");

    void SetState(TQXTaskbarState State);
    void SetMax(qint64 Max);
    void SetValue(qint64 Value);
    // A session bus was found.
    bool Available() const { return FAvailable; }

    TQXTaskbarState State() const { return FState; }
    // The fraction shown, 0..1.
    double Progress() const;
    // "application://<DesktopId>", as the signal names the entry.
    QString AppUri() const { return FAppUri; }
    // The object path the signals come from: the desktop id with every character a path may not
    // hold turned into "_".
    static QString ObjectPath(const QString& DesktopId);

private:
    // Sends the state when it differs from what was sent last.
    void Publish();

    QString FAppUri;
    QString FPath;
    bool FAvailable = false;
    TQXTaskbarState FState = TQXTaskbarState::None;
    qint64 FMax = 0;
    qint64 FValue = 0;
    // What was sent last: visible, urgent and the progress in thousandths (-1: nothing yet).
    bool FSentVisible = false;
    bool FSentUrgent = false;
    int FSentPermille = -1;
};
