#pragma once

#include <QAccessible>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace quorvelle::test {

inline QString describe(QAccessibleInterface& node) {
    const QObject* object = node.object();
    return QStringLiteral("%1 %2 \"%3\" (value \"%4\")")
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?"),
             object ? object->objectName() : QString(), node.text(QAccessible::Name),
             node.text(QAccessible::Value));
}

inline bool inStepBlock(const QObject* object) {
    for (; object; object = object->parent())
        if (object->inherits("quorvelle::ui::StepBlock"))
            return true;
    return false;
}

// What a screen reader would read wrongly in the window's accessibility tree: a top level that is not
// a window, a dialog or an alert, and any shown control a person can focus or act on whose name is
// missing, is no word, or only repeats its value. The items of lists and tables are read by their
// texts and are not walked. In a step block, no image goes without a name: a decoration is drawn, not
// exposed.
inline QStringList accessibilityFaults(QWidget& window) {
    QStringList faults;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
    if (!root)
        return {QStringLiteral("no accessible interface for the window")};
    const QAccessible::Role top = root->role();
    if (top != QAccessible::Window && top != QAccessible::Dialog && top != QAccessible::AlertMessage)
        faults << QStringLiteral("the window has role %1: %2").arg(int(top)).arg(describe(*root));
    if (root->text(QAccessible::Name).trimmed().isEmpty())
        faults << QStringLiteral("the window has no name: ") + describe(*root);

    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    const auto acts = [](QAccessible::Role role) {
        switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::Link:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::PageTab:
        case QAccessible::EditableText:
        case QAccessible::Table:
        case QAccessible::List:
        case QAccessible::Tree:
            return true;
        default:
            return false;
        }
    };
    std::vector<QAccessibleInterface*> pending{root};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        const QAccessible::State state = node->state();
        if (state.invisible)
            continue;
        const QAccessible::Role role = node->role();
        if (role == QAccessible::Graphic && node->text(QAccessible::Name).trimmed().isEmpty() &&
            inStepBlock(node->object()))
            faults << QStringLiteral("an unnamed image in a step block: ") + describe(*node);
        if (node != root && (state.focusable || acts(role)) && role != QAccessible::ScrollBar) {
            // A label the control is labelled by is read with it (a value shown beside its label).
            QString name = node->text(QAccessible::Name).trimmed();
            for (const auto& [label, relation] : node->relations(QAccessible::Label))
                name = label->text(QAccessible::Name).trimmed() + u' ' + name;
            const QString value = node->text(QAccessible::Value).trimmed();
            const bool list =
                role == QAccessible::Table || role == QAccessible::List || role == QAccessible::Tree;
            if (!word.match(name).hasMatch())
                faults << QStringLiteral("no name of words: ") + describe(*node);
            else if (!list && !value.isEmpty() && name == value)
                faults << QStringLiteral("named by its value: ") + describe(*node);
        }
        if (role == QAccessible::Table || role == QAccessible::List || role == QAccessible::Tree ||
            role == QAccessible::MenuBar)
            continue;
        for (int index = node->childCount() - 1; index >= 0; --index)
            if (QAccessibleInterface* child = node->child(index); child && child->isValid())
                pending.push_back(child);
    }
    return faults;
}

} // namespace quorvelle::test
