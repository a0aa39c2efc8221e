#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

namespace quorvelle::test {

// A Homebrew prefix of the test's own, in a fresh temporary folder: bin/brew links to the stand-in brew
// (tests/support/fake-brew), whose formulae link the real tools of the test prefix. The shared test
// prefix itself is never changed.
class BrewSandbox {
public:
    // Installs the given formulae through the stand-in before the test starts.
    explicit BrewSandbox(const QStringList& installedFormulae = {});

    QString prefix() const;
    QString brewPath() const; // PREFIX/bin/brew, a link

    // Replaces the stand-in's knobs (see fake-brew); an empty object removes them.
    void setControl(const QJsonObject& control) const;
    // One object per brew run so far: "argv" (array), "env" (object), "pid" (number).
    QList<QJsonObject> runs() const;
    QList<QStringList> argumentLists() const;
    void clearRuns() const;
    // Lets the commands that the "hold" knob keeps waiting go on, now and from then on.
    void releaseHeld() const;
    // Makes the "hold" knob keep commands waiting again, from the next command on.
    void holdAgain() const;
    // The processes that hanging commands started (as curl would be).
    std::vector<int> childProcesses() const;

private:
    std::filesystem::path m_prefix;
};

// True while the process exists and is not a zombie.
bool processIsAlive(int pid);

} // namespace quorvelle::test
