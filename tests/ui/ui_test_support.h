#pragma once
// What the window tests share: a settings folder of their own, the process objects started as
// the window program starts them (with the language files of the build), and a wait for a
// condition that keeps the event loop running.

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <string>

namespace trv::test {

// A fresh settings folder (XDG_CONFIG_HOME) for the life of the object; optionally with a
// settings.cfg of the given content.
class CWindowTestHome {
public:
    explicit CWindowTestHome(const std::string& settings = "");
    ~CWindowTestHome();
    CWindowTestHome(const CWindowTestHome&) = delete;
    CWindowTestHome& operator=(const CWindowTestHome&) = delete;

    std::string SettingsFile() const;
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Registers the window's resources once; the tests call it first.
void PrepareWindowTests();

// Runs the event loop until the condition holds or the time-out passes; the condition's result.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

}  // namespace trv::test
