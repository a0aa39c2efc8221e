/*
 * Builds one row of the Library's list, paints its selection and presents it to assistive tools as
 * a selectable list item. The constructor lays out the symbol, the two texts and either the added
 * label or the badge, then applies the colours. After that, setSelected changes the flag that
 * restyle, paintEvent and the accessible state read. Mouse events only emit signals: the row never
 * selects itself, so its owner has to call setSelected in answer.
 */
#include "ui/library/LibraryRow.h"

#include "ui/kit/OneLineLabel.h"
#include "ui/kit/Style.h"
#include "ui/library/LibrarySymbol.h"
#include "ui/library/LibraryToolBadge.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvelle::ui {

namespace {

// A row is an item of the list that the arrows select while the search field keeps the keyboard:
// assistive tools read the selection from it.
class LibraryRowInterface final : public QAccessibleWidget {
public:
    explicit LibraryRowInterface(LibraryRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    // Asks the row on each call instead of keeping a copy, so the answer follows setSelected. The
    // cast holds because the constructor accepts only a LibraryRow.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<const LibraryRow*>(widget())->isSelected();
        return state;
    }
};

QAccessibleInterface* libraryRowInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(LibraryRow::staticMetaObject.className()))
        return new LibraryRowInterface(static_cast<LibraryRow*>(object));
    // Null tells Qt that this factory does not cover the class, which leaves the object to other
    // factories.
    return nullptr;
}

} // namespace
namespace {

void setForeground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

QColor white(qreal alpha) {
    QColor colour(Qt::white);
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

// Members are initialised in declaration order, so m_description reads the subtitle from m_entry
// after the entry has been moved in. The parameter itself is moved from by then and must not be
// read in the body.
LibraryRow::LibraryRow(LibraryEntry entry, const LibraryToolStatus& status, bool isAdded, QWidget* parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_description(m_entry.subtitle())
    , m_status(status)
    , m_isAdded(isAdded)
    , m_symbol(new LibrarySymbol(30, this))
    , m_name(new OneLineLabel(this))
    , m_descriptionLabel(new OneLineLabel(this)) {
    setObjectName(QStringLiteral("libraryRow"));
    // The static's initialiser runs once, so the first row installs the factory and later rows
    // skip it.
    static const bool interfaceInstalled = [] {
        QAccessible::installFactory(&libraryRowInterface);
        return true;
    }();
    (void)interfaceInstalled;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_symbol->setEntry(m_entry);
    m_name->setObjectName(QStringLiteral("libraryRowName"));
    m_name->setText(m_entry.title());
    m_name->setFont(textFont(TextStyle::body, QFont::Medium));
    m_descriptionLabel->setObjectName(QStringLiteral("libraryRowDescription"));
    m_descriptionLabel->setFont(textFont(TextStyle::caption));
    m_descriptionLabel->setText(m_description);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_name);
    texts->addWidget(m_descriptionLabel);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(10);
    layout->addWidget(m_symbol);
    layout->addLayout(texts, 1);
    layout->addSpacing(8);
    // One of m_addedLabel and m_badge is created and the other stays null for the row's whole
    // life, which is why restyle tests both.
    if (m_isAdded) {
        m_addedLabel = new QLabel(tr("In your steps"), this);
        m_addedLabel->setObjectName(QStringLiteral("libraryRowAdded"));
        m_addedLabel->setFont(textFont(TextStyle::caption));
        layout->addWidget(m_addedLabel);
    } else {
        m_badge = new LibraryToolBadge(this);
        m_badge->setStatus(m_status);
        layout->addWidget(m_badge);
    }

    const QString trailing = m_isAdded ? tr("In your steps.") : m_status.label();
    setAccessibleName(m_entry.title() + QStringLiteral(". ") + m_description + u' ' + trailing);
    setAccessibleDescription(m_entry.definitionID() ? tr("Press Return or double-click to add this step")
                                                    : tr("Press Return or double-click to use this Recipe"));
    restyle();
}

QString LibraryRow::name() const {
    return m_name->text();
}

void LibraryRow::setSelected(bool selected) {
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    restyle();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // This names the flag that changed, not its new value, so it is true on deselection as
        // well. The new value comes from state(), which is why m_isSelected is stored before the
        // event is sent.
        changed.selected = true;
        QAccessibleStateChangeEvent stateChange(this, changed);
        QAccessible::updateAccessibility(&stateChange);
        if (selected) {
            QAccessibleEvent selection(this, QAccessible::Selection);
            QAccessible::updateAccessibility(&selection);
        }
    }
}

void LibraryRow::restyle() {
    // The application palette is also where paintEvent takes the highlight from, so the text
    // colours are matched to the background really drawn behind them.
    const QPalette& application = QApplication::palette();
    const QColor secondary = toneColour(Tone::secondary, application);
    // White on the selection, or as near it as stays readable there.
    const std::vector<QColor> selection{application.color(QPalette::Highlight)};
    const QColor selectedSecondary = readableColour(white(0.85), selection);
    setForeground(*m_name, m_isSelected ? readableColour(Qt::white, selection)
                                        : toneColour(Tone::primary, application));
    setForeground(*m_descriptionLabel, m_isSelected ? selectedSecondary : secondary);
    if (m_addedLabel)
        setForeground(*m_addedLabel, m_isSelected ? selectedSecondary : secondary);
    if (m_badge)
        m_badge->setOnAccent(m_isSelected);
    m_symbol->setOnAccent(m_isSelected);
    update();
}

void LibraryRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // The base handler ignores the press, which lets it travel on to the parent. It runs after the
    // signal, so a directly connected slot must not delete the row.
    QWidget::mousePressEvent(event);
}

// Qt delivers a press before the double click, so clicked has already been emitted once. The base
// handler is left out because it forwards to mousePressEvent, which would emit clicked again.
void LibraryRow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void LibraryRow::paintEvent(QPaintEvent*) {
    // Unselected, the row draws nothing itself and the background behind it shows through.
    if (!m_isSelected)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(background, QApplication::palette().color(QPalette::Highlight));
}

} // namespace quorvelle::ui
