#include "ui/uUpdateCheck.h"

#include <exception>

#include "update/uCheckUpdater.h"
#include "update/uUpdateSource.h"

TQXUpdateCheck::TQXUpdateCheck(std::string CfgFileName, QObject* Parent)
    : QObject(Parent), FCfgFileName(std::move(CfgFileName)) {}

TQXUpdateCheck::~TQXUpdateCheck() { Abandon(); }

void TQXUpdateCheck::Start() {
    Abandon();
    TUpdateSource Source;
    try {
        Source = ReadUpdateSource(FCfgFileName);
    } catch (const std::exception&) {
        // A configuration that cannot be read names no source; the check finds nothing, silently.
    }
    FRunning = true;
    const unsigned Generation = FGeneration;
    // The handler runs on the checker's thread; Abandon waits for it to return, so it never
    // outlives this object, and what it posted is dropped with the object.
    FChecker = StartUpdateCheck(Source, [this, Generation](bool NewVersion) {
        QMetaObject::invokeMethod(
            this, [this, Generation, NewVersion] { Finish(Generation, NewVersion); }, Qt::QueuedConnection);
    });
}

void TQXUpdateCheck::Abandon() {
    ++FGeneration;
    FRunning = false;
    if (FChecker) FChecker->Abandon();
    FChecker.reset();
}

void TQXUpdateCheck::Finish(unsigned Generation, bool NewVersion) {
    if (Generation != FGeneration) return;
    FRunning = false;
    FNewVersion = NewVersion;
    FChecker.reset();
    emit Done(NewVersion);
}
