/*
 * Builds a throwaway prefix whose bin/brew is a link, and talks to the program behind it through
 * files in .fake-brew. Settings go in as config.json, control.json and a release marker; what
 * happened comes back from log.jsonl and children. The object keeps only the prefix path, so each
 * query reads the files afresh and sees what has been written up to that moment.
 */
#include "support/BrewSandbox.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <signal.h>

namespace quorvelle::test {

namespace {

void writeJson(const std::filesystem::path& path, const QJsonObject& object) {
    // QSaveFile replaces the target only at commit, so a command that reads the file meanwhile
    // gets the old or the new JSON whole, not a part.
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(object).toJson()) < 0 || !file.commit())
        ADD_FAILURE() << "Couldn't write " << path;
}

QByteArray readAll(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    // A file that isn't there reads as empty, so runs() and childProcesses() give empty lists
    // until something is written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

BrewSandbox::BrewSandbox(const QStringList& installedFormulae) : m_prefix(makeTempFolder() / "brew-prefix") {
    std::filesystem::create_directories(m_prefix / "bin");
    std::filesystem::create_directories(m_prefix / ".fake-brew");
    std::filesystem::create_symlink(std::filesystem::path(QUORVELLE_SOURCE_DIR) / "tests/support/fake-brew",
                                    m_prefix / "bin/brew");
    writeJson(m_prefix / ".fake-brew/config.json", {{"toolSource", testPrefix()}});
    if (!installedFormulae.isEmpty()) {
        const CommandResult result =
            runCommand(brewPath(), QStringList{"install", "--formula"} + installedFormulae);
        if (result.exitCode != 0)
            ADD_FAILURE() << "The stand-in brew couldn't prepare the prefix: " << result.output.toStdString();
        // The install above is a run too; its log goes so that a test counts only the commands it
        // causes itself.
        clearRuns();
    }
}

QString BrewSandbox::prefix() const {
    return QString::fromStdString(m_prefix.string());
}

QString BrewSandbox::brewPath() const {
    return prefix() + "/bin/brew";
}

void BrewSandbox::setControl(const QJsonObject& control) const {
    writeJson(m_prefix / ".fake-brew/control.json", control);
}

QList<QJsonObject> BrewSandbox::runs() const {
    QList<QJsonObject> result;
    // The log holds one JSON object per line, and the newline at its end leaves an empty last
    // piece to skip.
    for (const QByteArray& line : readAll(m_prefix / ".fake-brew/log.jsonl").split('\n'))
        if (!line.isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    return result;
}

QList<QStringList> BrewSandbox::argumentLists() const {
    QList<QStringList> result;
    for (const QJsonObject& run : runs()) {
        QStringList arguments;
        for (const QJsonValue& argument : run.value("argv").toArray())
            arguments.append(argument.toString());
        result.append(arguments);
    }
    return result;
}

void BrewSandbox::clearRuns() const {
    std::filesystem::remove(m_prefix / ".fake-brew/log.jsonl");
}

// The file's presence is the signal and its content stays empty; it remains until holdAgain()
// removes it.
void BrewSandbox::releaseHeld() const {
    std::filesystem::create_directories(m_prefix / ".fake-brew");
    QFile file(QString::fromStdString((m_prefix / ".fake-brew/release").string()));
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "Couldn't release the held brew commands";
}

void BrewSandbox::holdAgain() const {
    std::filesystem::remove(m_prefix / ".fake-brew/release");
}

std::vector<int> BrewSandbox::childProcesses() const {
    std::vector<int> result;
    for (const QByteArray& line : readAll(m_prefix / ".fake-brew/children").split('\n')) {
        bool ok = false;
        const int pid = line.toInt(&ok);
        if (ok)
            result.push_back(pid);
    }
    return result;
}

bool processIsAlive(int pid) {
    // Signal 0 delivers nothing and only checks the target. Zero and negative numbers would
    // address process groups, so they are refused first.
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    // A child of an ended process may stay a zombie until it is reaped: it runs no more.
    const QByteArray stat = readAll("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may contain some itself, so the last one is
    // sought. In "42 (sh) Z 1" it is at index 6 and the state letter at 8. An unreadable stat
    // counts as alive.
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

} // namespace quorvelle::test
