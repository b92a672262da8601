/*
 * Keeps the fixed designs of the label buttons in one constant table, sizes in twips, and hands
 * out views into it, so callers own nothing and the pointers stay valid for the whole run.
 */
#include "recordscreenbuttons.h"

#include "theme.h"

#include <array>

namespace {
using Kind = ShapeWidget::Kind;

constexpr int SideWidth = 960;
// Shared by the eight ovals: the layout measures lblAdd alone and spaces both rows by its width.
constexpr int ActionWidth = 1080;
constexpr int Height = 375;

constexpr std::array<LabelButtonDesign, 10> Designs{{
    {"lblBack", "&Back", "shpBack", Kind::RoundedRectangle, SideWidth, Height},
    {"lblAdd", "&Add", "shpAdd", Kind::Oval, ActionWidth, Height},
    {"lblFirst", "Fir&st", "shpFirst", Kind::Oval, ActionWidth, Height, Theme::Black},
    {"lblUpdate", "&Update", "shpUpdate", Kind::Oval, ActionWidth, Height},
    {"lblPrevious", "&Previous", "shpPrevious", Kind::Oval, ActionWidth, Height},
    {"lblDelete", "&Delete", "shpDelete", Kind::Oval, ActionWidth, Height},
    {"lblNext", "Ne&xt", "shpNext", Kind::Oval, ActionWidth, Height},
    {"lblReport", "Rep&ort", "shpReport", Kind::Oval, ActionWidth, Height},
    {"lblLast", "Las&t", "shpLast", Kind::Oval, ActionWidth, Height},
    {"lblExit", "&Exit", "shpExit", Kind::RoundedRectangle, SideWidth, Height},
}};
}  // namespace

std::span<const LabelButtonDesign> RecordScreenButtons::designs()
{
    return Designs;
}

const LabelButtonDesign* RecordScreenButtons::design(QStringView labelName)
{
    // The name must match in full and in case: "lbladd" finds nothing and falls through to the
    // null below.
    for (const LabelButtonDesign& design : Designs) {
        if (labelName == QLatin1String(design.labelName))
            return &design;
    }
    return nullptr;
}
