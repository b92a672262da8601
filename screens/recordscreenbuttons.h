#pragma once

#include "labelbutton.h"

#include <QStringView>

#include <span>

// The ten label buttons every record screen has; each screen places them.
namespace RecordScreenButtons {
std::span<const LabelButtonDesign> designs();
// The design of the button whose label has this name; nothing for another.
const LabelButtonDesign* design(QStringView labelName);
}  // namespace RecordScreenButtons
