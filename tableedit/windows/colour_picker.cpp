/*
 * Keeps a colour in colour_ and shows it as the button's background through a style sheet. A click
 * opens the platform colour dialog seeded with the current colour, and only a confirmed choice
 * changes the colour and emits colour_changed; set_colour itself emits nothing.
 */
#include "tableedit/windows/colour_picker.h"

#include "platform/ui/ui.h"

namespace tableedit {

ColourPicker::ColourPicker(QWidget* parent) : QPushButton(parent) {
    set_colour(0);
    connect(this, &QPushButton::clicked, this, [this] {
        if (const auto c = platform::ui::choose_colour(this, platform::grid::to_qcolor(colour_))) {
            set_colour(platform::grid::to_rgb(*c));
            emit colour_changed(colour_);
        }
    });
}

void ColourPicker::set_colour(platform::grid::Rgb colour) {
    colour_ = colour;
    setStyleSheet(QStringLiteral("background-color: %1;").arg(platform::grid::to_qcolor(colour).name()));
}

}  // namespace tableedit
