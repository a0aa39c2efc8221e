/*
 * Builds the whole view once, in the constructor: one centred column of fixed width that the small
 * helpers fill from top to bottom. The view keeps no pointers to its widgets, since the layouts
 * hand them to Qt's parent tree, which deletes them with the view. Texts are translated while the
 * column is built, so a later change of language does not reach a view that already exists. The
 * buttons hold a reference to the window registry, which must outlive the view.
 */
#include "ui/windows/AboutView.h"

#include "execution/process/ToolCatalog.h"
#include "ui/kit/Style.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

constexpr int iconSide = 96;

// Free functions here have no tr() of their own, so the context is named by hand; translations are
// found under exactly this name.
QString text(const char* source) {
    return QCoreApplication::translate("AboutView", source);
}

// The label starts without a parent and gets one from the layout, at once or when that layout is
// set on a widget. It is returned for callers that need to adjust it further.
QLabel* addLabel(QVBoxLayout& layout, const QString& objectName, const QString& content, TextStyle style,
                 Tone tone, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(content);
    label->setObjectName(objectName);
    // By default a QLabel guesses the format and would render text that looks like markup; plain
    // text shows every character as it is.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    applyTextStyle(*label, style, tone, weight);
    layout.addWidget(label);
    return label;
}

// Insets a widget by the same amount on both sides within the column.
QWidget* inset(QWidget* content, int sides) {
    // Adding the content to the layout makes the holder its parent, so the caller only has to
    // place the holder.
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(sides, 0, sides, 0);
    layout->addWidget(content);
    return holder;
}

} // namespace

AboutView::AboutView(WindowRegistry& windows, const AppVersion& version, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("aboutView"));
    // With margins of 24 on both sides, 380 leaves 332 for the content.
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setAlignment(Qt::AlignCenter);
    // QIcon may return a pixmap smaller than asked for, or an empty one; the fixed size keeps the
    // space and the alignment centres what there is.
    icon->setFixedSize(iconSide, iconSide);
    icon->setPixmap(QApplication::windowIcon().pixmap(iconSide, iconSide));
    column->addWidget(icon, 0, Qt::AlignHCenter);

    addLabel(*column, QStringLiteral("aboutName"), QStringLiteral("Quorvelle"), TextStyle::title,
             Tone::primary, QFont::DemiBold);
    QLabel* versionLine = addLabel(*column, QStringLiteral("aboutVersion"),
                                   text("Version %1 (%2)").arg(version.shortVersion, version.build),
                                   TextStyle::callout, Tone::secondary);
    versionLine->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    addLabel(*column, QStringLiteral("aboutTagline"), text("Drop files, stack actions, run."),
             TextStyle::callout, Tone::primary);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(inset(divider, 30));

    auto* toolsLayout = new QVBoxLayout;
    addLabel(*toolsLayout, QStringLiteral("aboutTools"),
             text("Powered by open-source tools (%1) installed on your computer.").arg(toolList()),
             TextStyle::caption, Tone::secondary);
    auto* tools = new QWidget;
    // The label was added while this layout had no widget; setting the layout here gives the label
    // its parent.
    tools->setLayout(toolsLayout);
    toolsLayout->setContentsMargins(24, 0, 24, 0);
    column->addWidget(tools);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    auto addButton = [&](const QString& objectName, const QString& title, const QString& windowID) {
        auto* button = new QPushButton(title, this);
        button->setObjectName(objectName);
        button->setFont(textFont(TextStyle::callout));
        // The window ID is captured by value because a click comes long after the constructor's
        // locals are gone.
        connect(button, &QPushButton::clicked, this, [&windows, windowID] { windows.openWindow(windowID); });
        buttons->addWidget(button);
    };
    // Help opens on whatever topic it shows anyway; neither button chooses one.
    addButton(QStringLiteral("aboutAcknowledgments"), text("Acknowledgments"), QStringLiteral("help"));
    addButton(QStringLiteral("aboutPrivacy"), text("Privacy"), QStringLiteral("help"));
    addButton(QStringLiteral("aboutDiagnostics"), text("Diagnostics"), QStringLiteral("diagnostics"));
    buttons->addStretch();
    column->addLayout(buttons);

    auto* creditLayout = new QVBoxLayout;
    creditLayout->setContentsMargins(20, 0, 20, 0);
    addLabel(*creditLayout, QStringLiteral("aboutCredit"),
             text("© 2026 Harvik. Command-line tools are separate projects with their own licenses."),
             TextStyle::caption2, Tone::tertiary);
    auto* credit = new QWidget;
    credit->setLayout(creditLayout);
    column->addWidget(credit);
}

QString AboutView::toolList() {
    QStringList names;
    for (const ToolDefinition& tool : toolDefinitions())
        names << tool.displayName;
    // In US English, the names a, b and c become "a, b, and c".
    return QLocale().createSeparatedList(names);
}

} // namespace quorvelle::ui
