/*
 * Lays out the invitation as one centred column of symbol, title, hint and buttons, all built in
 * the constructor. Both buttons work alike: the chooser's result goes straight to the app state's
 * addFiles, and nothing is remembered here.
 */
#include "ui/workbench/DropZone.h"

#include "state/AppState.h"
#include "ui/kit/Icons.h"
#include "ui/kit/OpenPanels.h"
#include "ui/kit/Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvelle::ui {

DropZone::DropZone(AppState& appState, UiServices services, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dropZone"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which keeps the column in
    // the middle.
    layout->addStretch(1);

    constexpr int symbolSide = 40;
    auto* symbol = new QLabel(this);
    symbol->setObjectName(QStringLiteral("dropZoneSymbol"));
    symbol->setAlignment(Qt::AlignCenter);
    // The symbol is rendered in device pixels: a side of 40 at a ratio of 2 gives 80 pixels.
    // Colour and ratio are those the widget has during construction.
    symbol->setPixmap(symbolIcon(QStringLiteral("doc.on.doc"), toneColour(Tone::tertiary, palette()))
                          .pixmap(QSize(symbolSide, symbolSide), devicePixelRatioF()));
    layout->addWidget(symbol);

    auto* title = new QLabel(QStringLiteral("Drop files here"), this);
    title->setObjectName(QStringLiteral("dropZoneTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    applyTextStyle(*title, TextStyle::title, Tone::primary, QFont::DemiBold);
    layout->addWidget(title);

    auto* hint = new QLabel(QStringLiteral("You'll see every new name and size before anything runs."), this);
    hint->setObjectName(QStringLiteral("dropZoneHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    applyTone(*hint, Tone::secondary);
    layout->addWidget(hint);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->addStretch(1);
    auto* addFiles = new QPushButton(QStringLiteral("Add Files…"), this);
    addFiles->setObjectName(QStringLiteral("dropZoneAddFiles"));
    // The state is captured by reference and must outlive this widget, while the services are
    // copied into the handler. With this widget as the context, the connection ends when it is
    // destroyed.
    connect(addFiles, &QPushButton::clicked, this,
            [this, &appState, services] { appState.addFiles(chooseFilesToAdd(services.fileDialogs, this)); });
    buttons->addWidget(addFiles);
    auto* addFolder = new QPushButton(QStringLiteral("Add Folder…"), this);
    addFolder->setObjectName(QStringLiteral("dropZoneAddFolder"));
    connect(addFolder, &QPushButton::clicked, this, [this, &appState, services] {
        appState.addFiles(chooseFolderToAdd(services.fileDialogs, this));
    });
    buttons->addWidget(addFolder);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

} // namespace quorvelle::ui
