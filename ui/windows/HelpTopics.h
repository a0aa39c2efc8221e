#pragma once

#include <QString>
#include <vector>

namespace quorvelle::ui {

// One page of the built-in help. Its identity in lists and selections is its id; equality covers
// all three fields.
struct HelpTopic {
    QString id;    // lower-case words joined by hyphens, stable
    QString title; // the sidebar row and the page heading
    QString body;  // plain text: blank lines between paragraphs, "•" at the start of list lines

    friend bool operator==(const HelpTopic&, const HelpTopic&) = default;

    // The nineteen topics in sidebar order, built once.
    static const std::vector<HelpTopic>& all();
    // The first topic with exactly this id, or null.
    static const HelpTopic* lookup(const QString& id);
};

} // namespace quorvelle::ui
