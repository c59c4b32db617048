/*
 * Publishes taskbar progress as launcher-entry Update signals on the session bus. Each setter
 * stores its value and calls Publish. Publish sends visibility, urgency and the fraction only when
 * one of them has changed since the last signal.
 */
#include "ui/uTaskbarProgress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <algorithm>

TQXTaskbarProgress::TQXTaskbarProgress(QString DesktopId)
    : FAppUri("application://" + DesktopId), FPath(ObjectPath(DesktopId)),
      FAvailable(QDBusConnection::sessionBus().isConnected()) {}

QString TQXTaskbarProgress::ObjectPath(const QString& DesktopId) {
    QString Element = DesktopId;
    for (QChar& C : Element)
        if (!(C.isDigit() || C == '_' || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'))) C = '_';
    return "/com/canonical/unity/launcherentry/" + (Element.isEmpty() ? QString("_") : Element);
}

void TQXTaskbarProgress::SetState(TQXTaskbarState State) {
    FState = State;
    Publish();
}

void TQXTaskbarProgress::SetMax(qint64 Max) {
    FMax = Max;
    Publish();
}

void TQXTaskbarProgress::SetValue(qint64 Value) {
    FValue = Value;
    Publish();
}

double TQXTaskbarProgress::Progress() const {
    // A zero or negative maximum, or an indeterminate state, reads as 0 instead of being divided.
    if (FState == TQXTaskbarState::Indeterminate || FMax <= 0) return 0;
    return std::clamp(double(FValue) / double(FMax), 0.0, 1.0);
}

void TQXTaskbarProgress::Publish() {
    if (!FAvailable) return;
    const bool Visible = FState != TQXTaskbarState::None;
    const bool Urgent = FState == TQXTaskbarState::Error;
    // Thousandths are finer than any dock draws; the bus hears nothing for smaller moves.
    const int Permille = int(Progress() * 1000);
    // While the entry is hidden, progress changes alone send nothing. A move from 1234 to 1239 of
    // 10000 stays at 123 permille and is skipped.
    if (Visible == FSentVisible && Urgent == FSentUrgent && (Permille == FSentPermille || !Visible)) return;
    FSentVisible = Visible;
    FSentUrgent = Urgent;
    FSentPermille = Permille;
    QVariantMap Properties;
    Properties["progress"] = Progress();
    Properties["progress-visible"] = Visible;
    Properties["urgent"] = Urgent;
    QDBusMessage Signal = QDBusMessage::createSignal(FPath, Interface, "Update");
    Signal << FAppUri << Properties;
    QDBusConnection::sessionBus().send(Signal);
}
