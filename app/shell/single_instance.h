#pragma once
// One running program per user: the first start holds a lock file and listens
// on a local socket beside it; a later start asks it to come to the front and
// then ends without a window.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace corvexa {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        First,       // this process is the running instance (also when no lock could be made)
        HandedOver,  // another instance runs and brought its window to the front
        NotRaised,   // another instance runs but has no window to bring forward
        NoAnswer,    // another instance holds the lock but did not answer
    };

    // folder holds "corvexa.lock" and "corvexa.sock"; it should be private to the user.
    explicit SingleInstance(const QString& folder);
    ~SingleInstance() override;

    // raise runs in the first instance for each later start and tells whether a
    // window came to the front.
    Outcome Start(std::function<bool()> raise);
    void Release();

    QString SocketPath() const { return socketPath_; }

private:
    void OnConnection();

    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    std::function<bool()> raise_;
};

}  // namespace corvexa
