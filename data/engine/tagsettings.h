#pragma once

#include "dataerror.h"

#include <QString>

// Whether the counter prints garment tags, and on which labels: the
// settings' [tags] section, beside [receipt] (receiptsettings.h). label is
// 50x25mm (a label of its own per tag) or 62mm (a continuous label roll).
// Without it the counter prints no tags, and the order screen is as it
// always was.
struct TagSettings {
    enum class Label { None, Label50x25, Roll62 };

    Label label = Label::None;

    bool setUp() const { return label != Label::None; }

    // The section as the file holds it; a label that is none of the above
    // is refused with the key, the value and what it may be.
    static Result<TagSettings> read();
    // Writes the section (None removes it), the rest of the file kept.
    static Outcome write(const TagSettings& settings);

    // "50x25mm", "62mm": the value the file holds for a label.
    static QString labelText(Label label);
};
