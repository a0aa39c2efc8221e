/*
 * Builds the rename step's panel from one group of controls per operation, with the groups stacked
 * in one layout and all but the current one hidden. Each control that edits a field does two
 * things when it is built: it connects its change signal to m_sync.edit, and it adds a function to
 * m_shows that writes the field back into the control. Loads and edits both end in display, which
 * runs those functions and then picks the visible group. A new control therefore needs both
 * halves, or it will either not store its value or not follow undo and loads.
 */
#include "ui/inspectors/RenameInspector.h"

#include "ui/inspectors/ChoiceRow.h"
#include "ui/inspectors/WholeNumberField.h"
#include "ui/kit/Style.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvelle::ui {

// The groups are added in menu order, and display comes last, once every control has registered
// itself. ParameterSync keeps the show function without calling it, so it does not matter that
// m_groups and m_shows are still empty when m_sync is made.
RenameInspector::RenameInspector(Push push, QWidget* parent)
    : StepInspector(parent)
    , m_sync(RenameParameters{}, std::move(push),
             [this](const RenameParameters& params) { display(params); }) {
    setObjectName(QStringLiteral("renameInspector"));
    setToolTip(tr("Rename changes the name only. The extension always follows the file's format."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);

    auto* operation = new ChoiceRow<RenameOperation>(tr("Operation"), tr("Operation"),
                                                     {{RenameOperation::findReplace, tr("Find and Replace")},
                                                      {RenameOperation::prepend, tr("Prepend")},
                                                      {RenameOperation::append, tr("Append")},
                                                      {RenameOperation::sequence, tr("Sequence Number")},
                                                      {RenameOperation::changeCase, tr("Change Case")},
                                                      {RenameOperation::sanitize, tr("Sanitize Filename")},
                                                      {RenameOperation::customPattern, tr("Custom Pattern")}},
                                                     this);
    operation->setObjectName(QStringLiteral("renameOperation"));
    // Changes the operation alone. The edit then calls display, which swaps the visible group, and
    // the fields of the other operations stay in the record.
    operation->onChosen(this, [this](RenameOperation chosen) {
        m_sync.edit([chosen](RenameParameters& p) { p.operation = chosen; });
    });
    // The pointer captured here, as in the other show functions, stays valid because the widget is
    // a child of this inspector and lives as long as it does.
    m_shows.push_back([operation](const RenameParameters& p) { operation->setChoice(p.operation); });
    layout->addWidget(operation);

    QWidget* findReplace = addGroup(RenameOperation::findReplace, layout);
    addText(findReplace, tr("Find"), &RenameParameters::findText);
    addText(findReplace, tr("Replace with"), &RenameParameters::replaceText);
    addText(addGroup(RenameOperation::prepend, layout), tr("Prepend"), &RenameParameters::prependText);
    addText(addGroup(RenameOperation::append, layout), tr("Append"), &RenameParameters::appendText);

    QWidget* sequence = addGroup(RenameOperation::sequence, layout);
    addText(sequence, tr("Prefix"), &RenameParameters::sequencePrefix);
    addStart(sequence);
    // The stored value is the number of digits, and the entry shows the number 1 written that way:
    // 3 is listed as 001.
    auto* padding = new ChoiceRow<std::int64_t>(tr("Padding"), tr("Padding"),
                                                {{1, QStringLiteral("1")},
                                                 {2, QStringLiteral("01")},
                                                 {3, QStringLiteral("001")},
                                                 {4, QStringLiteral("0001")}},
                                                sequence);
    padding->setObjectName(QStringLiteral("renamePadding"));
    padding->onChosen(this, [this](std::int64_t digits) {
        m_sync.edit([digits](RenameParameters& p) { p.sequencePadding = digits; });
    });
    // A stored padding the menu does not offer shows no entry and stays as it is.
    m_shows.push_back([padding](const RenameParameters& p) { padding->setChoice(p.sequencePadding); });
    sequence->layout()->addWidget(padding);
    addText(sequence, tr("Suffix"), &RenameParameters::sequenceSuffix);

    QWidget* changeCase = addGroup(RenameOperation::changeCase, layout);
    auto* caseStyle = new ChoiceRow<CaseStyle>(tr("Case"), tr("Case"),
                                               {{CaseStyle::lowercase, QStringLiteral("lowercase")},
                                                {CaseStyle::uppercase, QStringLiteral("UPPERCASE")},
                                                {CaseStyle::capitalized, tr("Title Case")}},
                                               changeCase);
    caseStyle->setObjectName(QStringLiteral("renameCase"));
    caseStyle->onChosen(this, [this](CaseStyle chosen) {
        m_sync.edit([chosen](RenameParameters& p) { p.caseStyle = chosen; });
    });
    m_shows.push_back([caseStyle](const RenameParameters& p) { caseStyle->setChoice(p.caseStyle); });
    changeCase->layout()->addWidget(caseStyle);

    // This operation has no field of its own, so the group holds only an explanation and nothing
    // is added to m_shows.
    auto* sanitize =
        new QLabel(tr("Replaces / \\ : * ? \" < > | and control characters with hyphens, and trims "
                      "stray spaces and dots."),
                   addGroup(RenameOperation::sanitize, layout));
    sanitize->setObjectName(QStringLiteral("renameSanitizeCaption"));
    sanitize->setTextFormat(Qt::PlainText);
    sanitize->setWordWrap(true);
    applyTextStyle(*sanitize, TextStyle::caption, Tone::secondary);
    // Relies on the addGroup call in the statement above having filled this map entry. For an
    // operation without a group, operator[] would insert a null pointer.
    m_groups[RenameOperation::sanitize]->layout()->addWidget(sanitize);

    QWidget* pattern = addGroup(RenameOperation::customPattern, layout);
    // Without a row there is no visible label, so the title serves as placeholder and accessible
    // name only, and the field gets the group's full width.
    addText(pattern, tr("Pattern"), &RenameParameters::customPattern, false);
    addTokens(pattern);

    // Shows the default record and hides the groups of the other operations, which until now have
    // not been hidden.
    display(m_sync.params());
}

// Makes an empty container for one operation and registers it for display to show or hide. Call it
// once per operation: a second call would replace the map entry, and the first container would no
// longer be switched with the menu.
QWidget* RenameInspector::addGroup(RenameOperation operation, QVBoxLayout* layout) {
    auto* group = new QWidget(this);
    group->setObjectName(QStringLiteral("renameGroup-") + toRaw(operation));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(7);
    layout->addWidget(group);
    m_groups[operation] = group;
    return group;
}

// Binds a line edit to one text field of the record. The member pointer says which field, so the
// same code reads and writes all of them.
void RenameInspector::addText(QWidget* group, const QString& title, QString RenameParameters::*field,
                              bool inRow) {
    auto* text = new QLineEdit;
    text->setObjectName(QStringLiteral("renameText"));
    text->setPlaceholderText(title);
    text->setAccessibleName(title);
    // Every keystroke is an edit, as the preview follows the name as it is typed.
    connect(text, &QLineEdit::textEdited, this, [this, field](const QString& typed) {
        // Capturing by reference is enough here because edit calls the function before it returns
        // and does not keep it.
        m_sync.edit([&](RenameParameters& p) { p.*field = typed; });
    });
    m_shows.push_back([text, field](const RenameParameters& p) {
        // Setting the same text again would move the cursor to the end while typing.
        if (text->text() != p.*field)
            text->setText(p.*field);
    });
    // The line edit was made without a parent, so each branch must give it one and put it into a
    // layout.
    if (inRow) {
        auto* row = new InspectorRow(title, group);
        text->setParent(row);
        row->addContent(text);
        group->layout()->addWidget(row);
    } else {
        text->setParent(group);
        group->layout()->addWidget(text);
    }
}

// The start number can be typed or stepped with two arrow buttons. Both ways edit the record, and
// the field is then refreshed from it.
void RenameInspector::addStart(QWidget* group) {
    auto* row = new InspectorRow(tr("Start at"), group);
    auto* field = new WholeNumberField(row);
    field->setObjectName(QStringLiteral("renameStart"));
    field->setAccessibleName(tr("Start at"));
    field->setFixedWidth(64);
    row->addContent(field);
    // The stepper is bounded; the field takes any whole number.
    auto step = [this](std::int64_t by) {
        // Steps from the number in the record, not from the text in the field. The result is
        // clamped, so a typed 2000000 drops to 1000000 at the first press of either arrow. At 0,
        // the down arrow leaves the record equal and edit pushes nothing.
        m_sync.edit([by](RenameParameters& p) {
            p.sequenceStart = std::clamp<std::int64_t>(p.sequenceStart + by, 0, stepperMaximum);
        });
    };
    for (const auto& [arrow, by, name, spoken] :
         {std::tuple{Qt::UpArrow, 1, "renameStartUp", tr("Increase Start at")},
          std::tuple{Qt::DownArrow, -1, "renameStartDown", tr("Decrease Start at")}}) {
        auto* button = new QToolButton(row);
        button->setObjectName(QLatin1String(name));
        button->setArrowType(arrow);
        button->setAutoRaise(true);
        // Holding the button down repeats clicked, and each repeat is a separate edit by one.
        button->setAutoRepeat(true);
        button->setAccessibleName(spoken);
        connect(button, &QToolButton::clicked, this, [step, by] { step(by); });
        row->addContent(button);
    }
    connect(field, &WholeNumberField::valueEdited, this, [this](std::int64_t value) {
        m_sync.edit([value](RenameParameters& p) { p.sequenceStart = value; });
    });
    // This is how a step made with the arrows reaches the field.
    m_shows.push_back([field](const RenameParameters& p) { field->setValue(p.sequenceStart); });
    group->layout()->addWidget(row);
}

// Adds a foldable list of the tokens a pattern may use. Whether it is open is not part of the
// record, so folding it pushes nothing and display leaves it as it is.
void RenameInspector::addTokens(QWidget* group) {
    auto* disclosure = new QToolButton(group);
    disclosure->setObjectName(QStringLiteral("renameTokensDisclosure"));
    disclosure->setText(tr("Tokens"));
    disclosure->setCheckable(true);
    disclosure->setAutoRaise(true);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setArrowType(Qt::RightArrow);
    auto* tokens =
        new QLabel(QStringList{tr("{name} current name"), tr("{original-name} original name"),
                               tr("{ext} current extension"), tr("{original-ext} original extension"),
                               tr("{sequence} sequence number"), tr("{width} {height} pixel size"),
                               tr("{created} {modified} dates"), tr("{folder} parent folder")}
                       .join(QLatin1Char('\n')),
                   group);
    tokens->setObjectName(QStringLiteral("renameTokens"));
    tokens->setTextFormat(Qt::PlainText);
    // Lets a token be selected and copied from the list by mouse or keyboard.
    tokens->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(textFont(TextStyle::caption).pointSizeF());
    tokens->setFont(mono);
    applyTone(*tokens, Tone::secondary);
    // Matches the unchecked button and its right arrow. The toggled signal comes only with a
    // change, so the closed state has to be set here.
    tokens->hide();
    connect(disclosure, &QToolButton::toggled, tokens, [disclosure, tokens](bool open) {
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        tokens->setVisible(open);
    });
    group->layout()->addWidget(disclosure);
    group->layout()->addWidget(tokens);
}

// Reaches display only when the step or its data differs from the last one given.
void RenameInspector::setInstance(const ActionInstance& instance) {
    m_sync.setInstance(instance);
}

// Hidden controls are refreshed too, so a group already holds the record's values when its
// operation is chosen. Visibility follows from the record alone, which keeps menu and group
// together after an undo.
void RenameInspector::display(const RenameParameters& params) {
    for (const Shows& show : m_shows)
        show(params);
    for (const auto& [operation, group] : m_groups)
        group->setVisible(operation == params.operation);
}

} // namespace quorvelle::ui
