#include "app/CommandLine.h"
#include "app/QuorvelleApp.h"
#include "app/SingleInstance.h"
#include "core/text/PathNames.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>

using namespace quorvelle;

namespace {

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv); // takes Qt's own options out of argv
    QApplication::setApplicationName(QStringLiteral("Quorvelle"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVELLE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.harvik.quorvelle"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/com.harvik.quorvelle.svg")));

    // argv's bytes as they are, so a file name that is not UTF-8 reaches the queue intact.
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << keyText(std::filesystem::path(argv[index]));

    if (const std::optional<CommandLineAnswer> answer = commandLineAnswer(arguments)) {
        print(stdout, answer->kind == CommandLineAnswer::Kind::usage
                          ? usageText()
                          : QStringLiteral("Quorvelle %1\n").arg(QApplication::applicationVersion()));
        return 0;
    }
    const auto request = parseCommandLine(arguments, QDir::currentPath());
    if (!request) {
        print(stderr, request.error() + QStringLiteral("\n\n") + usageText());
        return 2;
    }

    SingleInstance instance(SingleInstance::defaultSocketPath());
    switch (instance.start(*request)) {
    case SingleInstance::Outcome::forwarded:
        return 0;
    case SingleInstance::Outcome::failed:
        print(stderr, instance.errorMessage() + QStringLiteral("\n"));
        return 1;
    case SingleInstance::Outcome::primary:
        break;
    }

    ui::SystemUiServices services;
    AppStateEnvironment environment = AppStateEnvironment::standard();
    environment.beep = [&services] { services.services().beep.beep(); };
    QuorvelleApp program(std::move(environment), services.services());
    QObject::connect(&instance, &SingleInstance::requestReceived, &program,
                     [&program](const LaunchRequest& later) { program.delegate().handle(later); });
    program.start(*request);
    return QApplication::exec();
}
