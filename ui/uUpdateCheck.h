#pragma once
// The update check as the window sees it: started with the configured source, reporting on the
// UI thread, dropped with its owner.
#include <QObject>
#include <memory>
#include <string>

class TCheckUpdater;

class TQXUpdateCheck : public QObject {
    Q_OBJECT
public:
    // CfgFileName: the configuration file that holds the source (ReadUpdateSource).
    explicit TQXUpdateCheck(std::string CfgFileName, QObject* Parent = nullptr);
    ~TQXUpdateCheck() override;
    TQXUpdateCheck(const TQXUpdateCheck&) = delete;
    TQXUpdateCheck& operator=(const TQXUpdateCheck&) = delete;

    // Starts a check with the configured source, dropping one still running. Nothing configured
    // (or a configuration that cannot be read): Done(false) without a request.
    void Start();
    // Drops a running check: its Done is never emitted. Also done by the destructor.
    void Abandon();
    // Between Start and Done.
    bool Running() const { return FRunning; }
    // The last check's result (false before any).
    bool NewVersion() const { return FNewVersion; }

signals:
    // On this object's thread (queued), once per Start that was not abandoned.
    void Done(bool NewVersion);

private:
    void Finish(unsigned Generation, bool NewVersion);

    std::string FCfgFileName;
    std::unique_ptr<TCheckUpdater> FChecker;
    // Tells the result of the present check from one posted by a check dropped since.
    unsigned FGeneration = 0;
    bool FRunning = false;
    bool FNewVersion = false;
};
