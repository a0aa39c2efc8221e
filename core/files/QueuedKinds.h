#pragma once

#include "core/files/InputFile.h"

#include <vector>

namespace quorvelle {

// What the suggestions and the Library read of the queued files: how many there are of each kind,
// and the first of each in queue order (a kind's trials run on it). The queue keeps the counts as
// files come and go, so a view needs no walk over every file; `of` counts a list of files.
struct QueuedKinds {
    struct Kind {
        const InputFile* first = nullptr; // into the queue's files: valid until the queue next changes
        qsizetype count = 0;
    };
    std::vector<Kind> kinds; // in order of first appearance
    qsizetype fileCount = 0; // every file, those of no supported kind too

    static QueuedKinds of(const std::vector<InputFile>& files);
};

} // namespace quorvelle
