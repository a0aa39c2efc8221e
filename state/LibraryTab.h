#pragma once

#include <QString>
#include <optional>

namespace quorvelle {

// The two tabs of the step and Recipe Library.
enum class LibraryTab { recipes, steps };

QString toRaw(LibraryTab tab);
std::optional<LibraryTab> libraryTabFromRaw(const QString& raw);

} // namespace quorvelle
